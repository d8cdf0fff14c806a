-- Rows of the recipe base "bl_base.mdb". Needs common/recipe_rows.sql and
-- common/recipes_main.sql; the recipe tables are made from schema/recipe_table.sql.

INSERT INTO Base_ID (BD_Name, BD_Table) SELECT name, tbl FROM coll ORDER BY seq;

INSERT INTO bl_first  SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'bl_first';
INSERT INTO bl_second SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'bl_second';
INSERT INTO bl_garn   SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'bl_garn';
INSERT INTO bl_pf     SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'bl_pf';
INSERT INTO bl_drink  SELECT l1, l2, l3, l4, l5, l6, l7, l8, l9, l10, l11, l12, l13, l14, l15, l16,
  l17, l18, l19, l20, l21, l22, l23, l24, l25, l26, l27 FROM recipe_rows WHERE tbl = 'bl_drink';
