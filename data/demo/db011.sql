-- Rows of the product base "db011.MDB". Needs common/products.sql.

INSERT INTO dt010 ("Код", "Имя", "Имя2", Out, l72)
SELECT code, sn, fn, out_pct, 0 FROM prod ORDER BY code;

-- Coriander is new in the catalogue: its price row is there, its price is not (price 0).
INSERT INTO dt010 ("Код", "Имя", "Имя2", Out, l72) VALUES (50, 'Кинза', 'Кинза свежая (зелень)', 75, 0);

-- Potatoes are seasonal: the twelve fields hold the per cent kept in each month.
UPDATE dt010 SET l72 = 1,
  "Потери1"  = (SELECT pct FROM season WHERE code = 1 AND month = 1),
  "Потери2"  = (SELECT pct FROM season WHERE code = 1 AND month = 2),
  "Потери3"  = (SELECT pct FROM season WHERE code = 1 AND month = 3),
  "Потери4"  = (SELECT pct FROM season WHERE code = 1 AND month = 4),
  "Потери5"  = (SELECT pct FROM season WHERE code = 1 AND month = 5),
  "Потери6"  = (SELECT pct FROM season WHERE code = 1 AND month = 6),
  "Потери7"  = (SELECT pct FROM season WHERE code = 1 AND month = 7),
  "Потери8"  = (SELECT pct FROM season WHERE code = 1 AND month = 8),
  "Потери9"  = (SELECT pct FROM season WHERE code = 1 AND month = 9),
  "Потери10" = (SELECT pct FROM season WHERE code = 1 AND month = 10),
  "Потери11" = (SELECT pct FROM season WHERE code = 1 AND month = 11),
  "Потери12" = (SELECT pct FROM season WHERE code = 1 AND month = 12)
WHERE "Код" = 1;

-- Processing variants of a few products.
UPDATE dt010 SET "Список1" = 'тушка для жарки', "Потери1" = 80,
                 "Список2" = 'филе с кожей без костей', "Потери2" = 62
WHERE "Код" = 13;
UPDATE dt010 SET "Список1" = 'крупный кусок', "Потери1" = 74,
                 "Список2" = 'мелкокусковой (гуляш, бефстроганов)', "Потери2" = 72,
                 "Список3" = 'на котлетную массу', "Потери3" = 73
WHERE "Код" = 8;
UPDATE dt010 SET "Список1" = 'до 1 января', "Потери1" = 80,
                 "Список2" = 'после 1 января', "Потери2" = 75
WHERE "Код" = 2;
