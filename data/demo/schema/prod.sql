-- Product base: the products with their names, processing losses and the seasonal flag.
CREATE TABLE dt010 (
  "Код"        INTEGER PRIMARY KEY,      -- product code
  "Имя"        TEXT COLLATE NOCASE,      -- short name
  "Имя2"       TEXT COLLATE NOCASE,      -- full name
  Out          REAL,                     -- per cent of the mass kept after cleaning
  "Список1"  TEXT COLLATE NOCASE, "Список2"  TEXT COLLATE NOCASE, "Список3"  TEXT COLLATE NOCASE,
  "Список4"  TEXT COLLATE NOCASE, "Список5"  TEXT COLLATE NOCASE, "Список6"  TEXT COLLATE NOCASE,
  "Список7"  TEXT COLLATE NOCASE, "Список8"  TEXT COLLATE NOCASE, "Список9"  TEXT COLLATE NOCASE,
  "Список10" TEXT COLLATE NOCASE, "Список11" TEXT COLLATE NOCASE, "Список12" TEXT COLLATE NOCASE,
  "Потери1"  REAL, "Потери2"  REAL, "Потери3"  REAL, "Потери4"  REAL,
  "Потери5"  REAL, "Потери6"  REAL, "Потери7"  REAL, "Потери8"  REAL,
  "Потери9"  REAL, "Потери10" REAL, "Потери11" REAL, "Потери12" REAL,
  l72          INTEGER                   -- 1: seasonal, "Потери" + month holds that month's per cent
);
