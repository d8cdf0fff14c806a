-- Recipes as readable staging tables, and the views that turn them into rows of
-- recipe tables (fields l1 to l27). Needs products.sql.

-- Collections of one recipe base: table name and display name.
CREATE TEMP TABLE coll (tbl TEXT PRIMARY KEY, name TEXT, seq INTEGER);
-- Dishes: collection, recipe number, name, yield text, cooking-loss kind.
CREATE TEMP TABLE dish (id INTEGER PRIMARY KEY, tbl TEXT, no TEXT, name TEXT, yield TEXT, loss TEXT);
-- Recipe lines for one portion: line number n within the dish, the line it belongs to
-- (0: the dish itself, else the n of a semi-finished line), product code (NULL on a
-- semi-finished line, which has its name and yield instead), brutto and netto in grams.
CREATE TEMP TABLE line (dish TEXT, n INTEGER, parent INTEGER, code INTEGER,
                        brutto NUMERIC, netto NUMERIC, pf_name TEXT, pf_yield TEXT);

-- Per cent of each nutrient kept in cooking, as the header rows of a recipe hold it.
CREATE TEMP TABLE loss (kind TEXT PRIMARY KEY,
  bel REAL, gir REAL, md REAL, kr REAL, kl REAL, org REAL, zola REAL, mineral REAL,
  va REAL, vb REAL, b1 REAL, b2 REAL, pp REAL, vc REAL, en REAL, voda REAL);
INSERT INTO loss VALUES
 ('варка', 94, 88, 91, 91, 91, 91, 87, 87, 60, 80, 72, 80, 80, 40, 90, 100),
 ('жарка', 94, 88, 91, 91, 91, 91, 87, 87, 60, 80, 80, 80, 80, 60, 90, 100),
 ('без',  100,100,100,100,100,100,100,100,100,100,100,100,100,100,100, 100);

CREATE TEMP VIEW line_key AS
SELECT l.*, d.id AS dish_id, d.tbl,
       CASE WHEN l.code IS NULL THEN 'pfx' ELSE 'pro' END || printf('%04d%02d', d.id, l.n) AS key,
       CASE WHEN l.parent = 0 THEN printf('bld%04d', d.id) ELSE printf('pfx%04d%02d', d.id, l.parent) END AS parent_key
FROM line l JOIN dish d ON d.name = l.dish;

-- Composition values of every row: amounts of a product line (per 100 g times netto),
-- per-cent factors of a header row.
CREATE TEMP VIEW comp AS
SELECT k.key, n.bel*k.netto/100 AS bel, n.gir*k.netto/100 AS gir, n.md*k.netto/100 AS md,
       n.kr*k.netto/100 AS kr, n.kl*k.netto/100 AS kl, n.org*k.netto/100 AS org,
       n.zola*k.netto/100 AS zola, n.na*k.netto/100 AS na, n.k*k.netto/100 AS k,
       n.ca*k.netto/100 AS ca, n.mg*k.netto/100 AS mg, n.p*k.netto/100 AS p,
       n.fe*k.netto/100 AS fe, n.va*k.netto/100 AS va, n.vb*k.netto/100 AS vb,
       n.b1*k.netto/100 AS b1, n.b2*k.netto/100 AS b2, n.pp*k.netto/100 AS pp,
       n.vc*k.netto/100 AS vc, n.en*k.netto/100 AS en, n.voda*k.netto/100 AS voda
FROM line_key k JOIN nutr n ON n.code = k.code
UNION ALL
SELECT key, bel, gir, md, kr, kl, org, zola, mineral, mineral, mineral, mineral, mineral,
       mineral, va, vb, b1, b2, pp, vc, en, voda
FROM (SELECT printf('bld%04d', d.id) AS key, s.* FROM dish d JOIN loss s ON s.kind = d.loss
      UNION ALL
      SELECT k.key, s.* FROM line_key k JOIN loss s ON s.kind = 'без' WHERE k.code IS NULL);

-- The composition list: 98 items joined by "<Str>"; position 1 proteins, 4 fats,
-- 7 mono- and disaccharides, 8 starch, 9 fibre, 24 organic acids, 25 ash, 26 to 31
-- Na, K, Ca, Mg, P, Fe, 32 A, 33 beta-carotene, 34 B1, 35 B2, 36 PP, 37 C,
-- 38 energy, 39 water; the other positions are left empty.
CREATE TEMP VIEW comp_list AS
SELECT key,
  '<Str>' || ifnull(round(bel, 4), '') || '<Str><Str><Str>' || ifnull(round(gir, 4), '')
  || '<Str><Str><Str>' || ifnull(round(md, 4), '') || '<Str>' || ifnull(round(kr, 4), '')
  || '<Str>' || ifnull(round(kl, 4), '') || replace(hex(zeroblob(15)), '00', '<Str>')
  || ifnull(round(org, 4), '') || '<Str>' || ifnull(round(zola, 4), '')
  || '<Str>' || ifnull(round(na, 4), '') || '<Str>' || ifnull(round(k, 4), '')
  || '<Str>' || ifnull(round(ca, 4), '') || '<Str>' || ifnull(round(mg, 4), '')
  || '<Str>' || ifnull(round(p, 4), '') || '<Str>' || ifnull(round(fe, 4), '')
  || '<Str>' || ifnull(round(va, 4), '') || '<Str>' || ifnull(round(vb, 4), '')
  || '<Str>' || ifnull(round(b1, 4), '') || '<Str>' || ifnull(round(b2, 4), '')
  || '<Str>' || ifnull(round(pp, 4), '') || '<Str>' || ifnull(round(vc, 4), '')
  || '<Str>' || ifnull(round(en, 4), '') || '<Str>' || ifnull(round(voda, 4), '')
  || replace(hex(zeroblob(58)), '00', '<Str>') AS l23
FROM comp;

-- Rows of the recipe tables, in recipe order: the dish header, then its lines.
CREATE TEMP VIEW recipe_rows AS
SELECT tbl, l1, l2, l3, '0' AS l4, '0' AS l5, NULL AS l6, NULL AS l7, NULL AS l8, NULL AS l9,
       NULL AS l10, NULL AS l11, NULL AS l12, l13, l14, l15, '0' AS l16, l17, l18, NULL AS l19,
       l20, l21, 'False' AS l22, c.l23, NULL AS l24, 0 AS l25, NULL AS l26, NULL AS l27
FROM (SELECT d.tbl, d.id AS dish_id, 0 AS n, d.name AS l1, d.yield AS l2, d.no AS l3, '0' AS l13,
             NULL AS l14, printf('bld%04d', d.id) AS l15, '0' AS l17, '0' AS l18,
             d.name AS l20, d.name AS l21
      FROM dish d
      UNION ALL
      SELECT k.tbl, k.dish_id, k.n, k.dish, k.pf_yield, NULL, k.parent_key, CAST(k.code AS TEXT), k.key,
             CAST(k.brutto AS TEXT), CAST(k.netto AS TEXT),
             coalesce(p.sn, k.pf_name), coalesce(p.fn, k.pf_name)
      FROM line_key k LEFT JOIN prod p ON p.code = k.code) r
LEFT JOIN comp_list c ON c.key = r.l15
ORDER BY dish_id, n;
