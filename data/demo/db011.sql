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

-- Products that only this base has, for the product window: one without a full name, one whose
-- seasonal flag was never set, one with eleven processing variants, and three whose price rows
-- are out of the ordinary (db101.sql).
INSERT INTO dt010 ("Код", "Имя", "Имя2", Out, l72) VALUES
 (43, 'Фарш',        NULL,                                 100, 0),
 (44, 'Шампиньоны',  'Шампиньоны свежие',                  76,  NULL),
 (45, 'Судак',       'Судак свежий',                       54,  0),
 (46, 'Дрожжи',      'Дрожжи хлебопекарные прессованные',  100, 0),
 (47, 'Кофе',        'Кофе растворимый',                   100, 0),
 (48, 'Корица',      'Корица молотая',                     100, 0);
UPDATE dt010 SET
  "Список1"  = 'тушка',                                "Потери1"  = 54,
  "Список2"  = 'филе с кожей и реберными костями',     "Потери2"  = 46,
  "Список3"  = 'филе с кожей без костей',              "Потери3"  = 41,
  "Список4"  = 'филе без кожи и костей',               "Потери4"  = 35,
  "Список5"  = 'кругляши',                             "Потери5"  = 50,
  "Список6"  = 'порционные куски тушки',               "Потери6"  = 52,
  "Список7"  = 'порционные куски филе с кожей',        "Потери7"  = 44,
  "Список8"  = 'для фарширования целиком',             "Потери8"  = 60,
  "Список9"  = 'на котлетную массу',                   "Потери9"  = 38,
  "Список10" = 'для жарки во фритюре',                 "Потери10" = 40,
  "Список11" = 'для заливного',                        "Потери11" = 45
WHERE "Код" = 45;
