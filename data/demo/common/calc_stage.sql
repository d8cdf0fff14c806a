-- Staging tables of a costing base; calc_fill.sql turns them into the base's rows.
-- Needs products.sql, recipe_rows.sql and the recipes of the main recipe base.

CREATE TEMP TABLE supplier (id INTEGER PRIMARY KEY, name TEXT, note TEXT);
CREATE TEMP TABLE unit (id INTEGER PRIMARY KEY, pref TEXT, koef REAL);
-- Outlets: l2 is the mark-up as typed; its whole per cent (ties to even) prices the menus.
CREATE TEMP TABLE outlet (id INTEGER PRIMARY KEY, name TEXT, l2 TEXT, whole_nac INTEGER);
-- Price rows: product, supplier, unit, price per unit, the row's own mark-up.
CREATE TEMP TABLE price (code INTEGER, supplier INTEGER, unit INTEGER, price REAL, nac REAL);
-- Mark-up rules of a product for an outlet.
CREATE TEMP TABLE rule (code INTEGER, outlet INTEGER, nac REAL);
CREATE TEMP TABLE kind (name TEXT, nac REAL);
-- Stored menus, dish by dish in the order they were put in; each was costed (and
-- registered) at its date and time.
CREATE TEMP TABLE menu_dish (seq INTEGER PRIMARY KEY, outlet INTEGER, day TEXT, time TEXT,
                             menu TEXT, dish TEXT, markup REAL, portions REAL);
-- Date of all price rows.
CREATE TEMP TABLE price_date (d TEXT);

-- Value of a yield text: the sum of its parts ("150/50" is 200).
CREATE TEMP VIEW yield_value AS
WITH RECURSIVE parts (name, rest, total) AS (
  SELECT name, yield || '/', 0.0 FROM dish
  UNION ALL
  SELECT name, substr(rest, instr(rest, '/') + 1), total + CAST(substr(rest, 1, instr(rest, '/') - 1) AS REAL)
  FROM parts WHERE rest <> '')
SELECT name, total AS value FROM parts WHERE rest = '';

-- Price of one gram of a product for an outlet: only a product with exactly one
-- supplier's row has a price; then the row's mark-up, the outlet's rule for the
-- product, the unit's coefficient and the outlet's own mark-up apply in turn.
CREATE TEMP VIEW gram_price AS
SELECT o.id AS outlet, pr.code,
       pr.price * (100 + ifnull(pr.nac, 0)) / 100
                * (100 + ifnull((SELECT r.nac FROM rule r WHERE r.code = pr.code AND r.outlet = o.id), 0)) / 100
                * ifnull(u.koef, 1) * (100 + o.whole_nac) / 100 AS value
FROM price pr CROSS JOIN outlet o LEFT JOIN unit u ON u.id = pr.unit
WHERE (SELECT count(*) FROM price x WHERE x.code = pr.code) = 1;

-- The register row of every stored dish: the card of the dish name, the running
-- number of its costing, the date of its first earlier costing (the zero date for
-- the first one).
CREATE TEMP VIEW reg AS
SELECT m.seq, m.dish, m.day, m.time,
       substr(m.day, 7, 4) || '-' || substr(m.day, 4, 2) || '-' || substr(m.day, 1, 2) || ' ' || m.time AS stamp,
       dense_rank() OVER (ORDER BY (SELECT min(x.seq) FROM menu_dish x WHERE x.dish = m.dish)) AS card,
       row_number() OVER (PARTITION BY m.dish ORDER BY m.seq) AS costing
FROM menu_dish m;

CREATE TEMP VIEW reg_dates AS
SELECT r.*, ifnull((SELECT min(x.stamp) FROM reg x WHERE x.dish = r.dish AND x.seq < r.seq),
                   '1899-12-30 00:00:00') AS first_stamp
FROM reg r;

-- Composition text of a dish: the nutrients of all its products, less the cooking
-- losses of the dish; energy from proteins, fats and carbohydrates.
CREATE TEMP VIEW dish_comp AS
SELECT d.name,
       sum(n.bel * k.netto / 100) * s.bel / 100 AS bel,
       sum(n.gir * k.netto / 100) * s.gir / 100 AS gir,
       sum(n.md * k.netto / 100) * s.md / 100 AS md,
       sum(n.kr * k.netto / 100) * s.kr / 100 AS kr
FROM dish d JOIN loss s ON s.kind = d.loss
JOIN line_key k ON k.dish = d.name JOIN nutr n ON n.code = k.code
GROUP BY d.name;

CREATE TEMP VIEW dish_text AS
SELECT name, 'белки - ' || replace(printf('%.1f', ifnull(bel, 0)), '.', ',') || ' г,'
  || ' жиры - ' || replace(printf('%.1f', ifnull(gir, 0)), '.', ',') || ' г,'
  || ' углеводы - ' || replace(printf('%.1f', ifnull(md, 0) + ifnull(kr, 0)), '.', ',') || ' г,'
  || ' калорийность - ' || printf('%.0f', ifnull(md, 0) * 3.8 + ifnull(bel, 0) * 4.0
                                      + ifnull(kr, 0) * 4.1 + ifnull(gir, 0) * 9.0) || ' ккал.' AS text
FROM dish_comp;
