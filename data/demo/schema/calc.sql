-- Costing base: suppliers, price rows and outlet rules, outlets, invoices, units,
-- stored menus, menu kinds, per-dish mark-ups, the costing-card register and the
-- warehouse tables. The layout is the one the start-up upgrade leaves behind.
-- Text columns compare without case (Russian letters included) in the program.

CREATE TABLE dt101 (                -- suppliers
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  l1   TEXT COLLATE NOCASE,         -- name
  l2   TEXT COLLATE NOCASE          -- comment
);

CREATE TABLE dt102 (                -- price rows (ID_Sel set) and outlet rules (ID_Real set)
  ID       INTEGER PRIMARY KEY AUTOINCREMENT,
  KodProd  INTEGER,
  ID_Sel   INTEGER,
  ID_Real  INTEGER,
  Price    REAL,
  Nac      REAL,
  Kol      REAL,
  Date     DATETIME,
  EdI      INTEGER DEFAULT 1        -- a new price row is counted per kilogram
);

CREATE TABLE dt103 (                -- sales outlets
  ID   INTEGER PRIMARY KEY AUTOINCREMENT,
  l1   TEXT COLLATE NOCASE,         -- name
  l2   TEXT COLLATE NOCASE,         -- own mark-up in per cent, as typed
  Nac  REAL DEFAULT 0
);

CREATE TABLE dt104 (                -- purchase invoices
  ID      INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_Sel  INTEGER,
  Date    DATETIME,
  l1      TEXT COLLATE NOCASE,      -- number
  l2      TEXT COLLATE NOCASE,      -- note
  Summa   REAL
);

CREATE TABLE dt105 (                -- units of measure
  ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  Pref  TEXT COLLATE NOCASE,        -- short name
  Koef  REAL                        -- price per unit times Koef = price per gram
);

CREATE TABLE Menu (                 -- stored menus, one row per product line
  ID               INTEGER PRIMARY KEY AUTOINCREMENT,
  ID_Real          INTEGER,
  Date             TEXT COLLATE NOCASE,   -- dd.mm.yyyy
  NameMenu         TEXT COLLATE NOCASE,
  BaseName         TEXT COLLATE NOCASE,
  NameBl           TEXT COLLATE NOCASE,
  Out              REAL,
  Kol              REAL,
  KodProd          INTEGER,
  SN               TEXT COLLATE NOCASE,
  FN               TEXT COLLATE NOCASE,
  Brutto           REAL,
  Netto            REAL,
  Price            REAL,
  Code_Dish        TEXT COLLATE NOCASE,
  "Реестр_Код"       INTEGER,
  "Код_Карты"        INTEGER,
  "Код_Калькуляции"  INTEGER,
  "Дата_Утв"         DATETIME,
  "Дата_Сост"        DATETIME,
  sOut             TEXT COLLATE NOCASE,
  "Хим_состав"       TEXT COLLATE NOCASE,
  "Кол_порц"         REAL
);

CREATE TABLE menu_name (            -- menu kinds
  id         INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  menu_name  TEXT COLLATE NOCASE,
  Nac        REAL
);

CREATE TABLE Margin (               -- remembered mark-ups of dishes
  id      INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  dishe   TEXT COLLATE NOCASE,
  base    TEXT COLLATE NOCASE,
  margin  REAL,
  gr      TEXT COLLATE NOCASE,
  marg_r  REAL DEFAULT 0
);

CREATE TABLE "Реестр_Калькуляций" (   -- costing-card register
  "Код"              INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  "Код_Карты"        INTEGER,
  "Дата"             DATETIME,
  "Имя_Карты"        TEXT COLLATE NOCASE,
  "Код_Калькуляции"  INTEGER
);

-- Tables of the warehouse module that shares this base.
CREATE TABLE "Группы_ЕдИ" (
  "Код"           INTEGER PRIMARY KEY AUTOINCREMENT,
  "Наименование"  TEXT COLLATE NOCASE
);

CREATE TABLE "Накладные_Заголовки" (
  "Код"            INTEGER PRIMARY KEY AUTOINCREMENT,
  "Поставщик"      INTEGER,
  "Дата"           DATETIME,
  "Дата_Операции"  DATETIME,
  "Пользователь"   INTEGER,
  "Документ"       INTEGER,
  "Примечание"     TEXT COLLATE NOCASE
);

CREATE TABLE "Расход_Товара" (
  "Код"                 INTEGER PRIMARY KEY AUTOINCREMENT,
  "Код_Прод"            INTEGER,
  "Название_рецептуры"  TEXT COLLATE NOCASE,
  "Выход"               INTEGER,
  "Количество_Пор"      REAL,
  "Код_Накл"            INTEGER,
  "Код_Склада"          INTEGER,
  "Брутто"              REAL,
  "Нетто"               REAL,
  "Дата"                DATETIME,
  "Дата_Операции"       DATETIME
);

-- Only whole-number columns are indexed: an index on a text column would be
-- ordered by whichever NOCASE the writing connection had.
CREATE INDEX dt102_prod ON dt102 (KodProd);
CREATE INDEX menu_outlet ON Menu (ID_Real);
