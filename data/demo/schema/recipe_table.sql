-- One recipe collection: one row per line of a recipe (dish header "bld",
-- semi-finished header "pfx", product "pro"). The builder replaces the table name.
CREATE TABLE "@table@" (
  l1  TEXT COLLATE NOCASE,   -- dish name, on every row of the recipe
  l2  TEXT COLLATE NOCASE,   -- yield text ("250", "150/50")
  l3  TEXT COLLATE NOCASE,   -- recipe number on the dish header
  l4  TEXT COLLATE NOCASE,  l5  TEXT COLLATE NOCASE,
  l6  TEXT COLLATE NOCASE,  l7  TEXT COLLATE NOCASE,  l8  TEXT COLLATE NOCASE,
  l9  TEXT COLLATE NOCASE,  l10 TEXT COLLATE NOCASE,  l11 TEXT COLLATE NOCASE,
  l12 TEXT COLLATE NOCASE,
  l13 TEXT COLLATE NOCASE,   -- key of the header this row belongs to, "0" on the dish header
  l14 TEXT COLLATE NOCASE,   -- product code
  l15 TEXT COLLATE NOCASE,   -- row key: "bld", "pfx" or "pro" and a number
  l16 TEXT COLLATE NOCASE,
  l17 TEXT COLLATE NOCASE,   -- brutto, g
  l18 TEXT COLLATE NOCASE,   -- netto, g
  l19 TEXT COLLATE NOCASE,
  l20 TEXT COLLATE NOCASE,   -- short name
  l21 TEXT COLLATE NOCASE,   -- full name
  l22 TEXT COLLATE NOCASE,
  l23 TEXT COLLATE NOCASE,   -- composition list, items joined by "<Str>"
  l24 TEXT COLLATE NOCASE,
  l25 INTEGER,               -- yes/no
  l26 TEXT COLLATE NOCASE,
  l27 TEXT COLLATE NOCASE
);
