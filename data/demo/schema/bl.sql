-- Recipe base: the list of recipe collections; each collection is a table made
-- from recipe_table.sql.
CREATE TABLE Base_ID (
  BD_Name   TEXT COLLATE NOCASE,   -- display name
  BD_Table  TEXT COLLATE NOCASE    -- table of this file holding the recipes
);
