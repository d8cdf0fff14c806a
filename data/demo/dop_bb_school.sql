-- Recipes of the additional recipe base "dop_bb/school_2026.mdb": school meals.
-- Its first collection has the same display name as one of the main recipe base.
-- Needs common/recipe_rows.sql; the tables are made from schema/recipe_table.sql.

INSERT INTO coll VALUES
 ('sch_first',   'Первые блюда',      1),
 ('sch_zavtrak', 'Школьные завтраки', 2);

INSERT INTO dish (tbl, no, name, yield, loss) VALUES
 ('sch_first',   '135', 'Суп из овощей',                     '250', 'варка'),
 ('sch_first',   '124', 'Щи из свежей капусты с картофелем', '250', 'варка'),
 ('sch_zavtrak', '257', 'Каша рисовая молочная жидкая',      '200/5', 'варка'),
 ('sch_zavtrak', '366', 'Запеканка из творога',              '150/20', 'жарка'),
 ('sch_zavtrak', '3',   'Бутерброд с сыром',                 '40/15', 'без');

INSERT INTO line (dish, n, parent, code, brutto, netto, pf_name, pf_yield) VALUES
 ('Суп из овощей', 1, 0, 1, 67, 50, NULL, NULL),
 ('Суп из овощей', 2, 0, 2, 38, 30, NULL, NULL),
 ('Суп из овощей', 3, 0, 4, 25, 20, NULL, NULL),
 ('Суп из овощей', 4, 0, 5, 12, 10, NULL, NULL),
 ('Суп из овощей', 5, 0, 17, 5, 5, NULL, NULL),
 ('Суп из овощей', 6, 0, 42, 190, 190, NULL, NULL),
 ('Суп из овощей', 7, 0, 28, 1.5, 1.5, NULL, NULL),

 ('Щи из свежей капусты с картофелем', 1, 0, 2, 50, 40, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 2, 0, 1, 40, 30, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 3, 0, 4, 10, 8, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 4, 0, 5, 12, 10, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 5, 0, 7, 3, 3, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 6, 0, 17, 5, 5, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 7, 0, 42, 190, 190, NULL, NULL),
 ('Щи из свежей капусты с картофелем', 8, 0, 28, 1.5, 1.5, NULL, NULL),

 ('Каша рисовая молочная жидкая', 1, 0, 22, 30, 30, NULL, NULL),
 ('Каша рисовая молочная жидкая', 2, 0, 15, 150, 150, NULL, NULL),
 ('Каша рисовая молочная жидкая', 3, 0, 42, 40, 40, NULL, NULL),
 ('Каша рисовая молочная жидкая', 4, 0, 27, 6, 6, NULL, NULL),
 ('Каша рисовая молочная жидкая', 5, 0, 17, 5, 5, NULL, NULL),
 ('Каша рисовая молочная жидкая', 6, 0, 28, 1, 1, NULL, NULL),

 ('Запеканка из творога', 1, 0, NULL, 178, 178, 'Творожная масса', '178'),
 ('Запеканка из творога', 2, 1, 20, 142, 140, NULL, NULL),
 ('Запеканка из творога', 3, 1, 21, 10, 10, NULL, NULL),
 ('Запеканка из творога', 4, 1, 27, 15, 15, NULL, NULL),
 ('Запеканка из творога', 5, 1, 14, 5, 4, NULL, NULL),
 ('Запеканка из творога', 6, 1, 28, 1, 1, NULL, NULL),
 ('Запеканка из творога', 7, 0, 18, 5, 5, NULL, NULL),
 ('Запеканка из творога', 8, 0, 40, 5, 5, NULL, NULL),
 ('Запеканка из творога', 9, 0, 16, 20, 20, NULL, NULL),

 ('Бутерброд с сыром', 1, 0, 41, 40, 40, NULL, NULL),
 ('Бутерброд с сыром', 2, 0, 39, 16, 15, NULL, NULL);

INSERT INTO Base_ID (BD_Name, BD_Table) SELECT name, tbl FROM coll ORDER BY seq;

INSERT INTO sch_first   SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'sch_first';
INSERT INTO sch_zavtrak SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'sch_zavtrak';
