-- Rows of a costing base from the staging tables of calc_stage.sql.

INSERT INTO dt101 (ID, l1, l2) SELECT id, name, note FROM supplier ORDER BY id;
INSERT INTO dt105 (ID, Pref, Koef) SELECT id, pref, koef FROM unit ORDER BY id;
INSERT INTO dt103 (ID, l1, l2, Nac) SELECT id, name, l2, 0 FROM outlet ORDER BY id;

INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, Kol, Date, EdI)
SELECT code, supplier, price, nac, 1, (SELECT d FROM price_date), unit FROM price ORDER BY code, supplier;
INSERT INTO dt102 (KodProd, ID_Real, Nac, Date, EdI)
SELECT code, outlet, nac, (SELECT d FROM price_date), NULL FROM rule ORDER BY outlet, code;

INSERT INTO menu_name (menu_name, Nac) SELECT name, nac FROM kind ORDER BY rowid;
INSERT INTO "Группы_ЕдИ" ("Наименование") VALUES ('Весовые'), ('Штучные'), ('Объемные');

INSERT INTO "Реестр_Калькуляций" ("Код", "Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции")
SELECT seq, card, stamp, dish, costing FROM reg ORDER BY seq;

-- One row per product line of every stored dish, in the order of putting them in.
-- The seasonal product's brutto follows the per cent kept in the menu's month.
INSERT INTO Menu (ID_Real, Date, NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN,
                  Brutto, Netto, Price, Code_Dish, "Реестр_Код", "Код_Карты", "Код_Калькуляции",
                  "Дата_Утв", "Дата_Сост", sOut, "Хим_состав", "Кол_порц")
SELECT m.outlet, m.day, m.menu, c.name, m.dish, y.value, m.markup, k.code, p.sn, p.fn,
       b.brutto, k.netto, round(ifnull(g.value, 0) * b.brutto, 4), d.no, r.seq, r.card, r.costing,
       r.stamp, r.first_stamp, d.yield, t.text, m.portions
FROM menu_dish m
JOIN dish d ON d.name = m.dish
JOIN coll c ON c.tbl = d.tbl
JOIN yield_value y ON y.name = d.name
JOIN reg_dates r ON r.seq = m.seq
JOIN line_key k ON k.dish = d.name AND k.code IS NOT NULL
JOIN prod p ON p.code = k.code
JOIN (SELECT k2.dish, k2.n, m2.seq,
             CASE WHEN s.pct IS NULL THEN k2.brutto ELSE round(k2.netto * 100 / s.pct, 1) END AS brutto
      FROM line_key k2 JOIN menu_dish m2 ON m2.dish = k2.dish
      LEFT JOIN season s ON s.code = k2.code AND s.month = CAST(substr(m2.day, 4, 2) AS INTEGER)) b
  ON b.dish = k.dish AND b.n = k.n AND b.seq = m.seq
LEFT JOIN gram_price g ON g.outlet = m.outlet AND g.code = k.code
LEFT JOIN dish_text t ON t.name = d.name
ORDER BY m.seq, k.n;
