-- Stored menus of db101.mdb that the staging tables cannot make; runs after common/calc_fill.sql.

-- A dish stored by an older version: none of the fields added later (recipe number, register
-- key, card and costing numbers, dates, yield text, composition, portions) is set.
INSERT INTO Menu (ID_Real, Date, NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN, Brutto, Netto, Price)
SELECT ID_Real, '28.11.2026', NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN, Brutto, Netto, Price
FROM Menu WHERE ID_Real = 1 AND Date = '14.12.2026' AND NameBl = 'Компот из свежих яблок' ORDER BY ID;

-- The school recipe of the same cabbage soup, from the additional recipe base's collection of the
-- same name ("Первые блюда"), put into the lunch of 02.01.2027 beside the main one.
INSERT INTO "Реестр_Калькуляций" ("Код_Карты", "Дата", "Имя_Карты", "Код_Калькуляции")
SELECT "Код_Карты", '2027-01-02 08:16:40', "Имя_Карты", (SELECT count(*) + 1 FROM "Реестр_Калькуляций" r
                                                        WHERE r."Имя_Карты" = x."Имя_Карты")
FROM "Реестр_Калькуляций" x WHERE "Имя_Карты" = 'Щи из свежей капусты с картофелем' ORDER BY "Код" LIMIT 1;

CREATE TEMP TABLE school_shchi (n INTEGER, code INTEGER, brutto REAL, netto REAL);
INSERT INTO school_shchi VALUES
 (1, 2, 50, 40), (2, 1, 40, 30), (3, 4, 10, 8), (4, 5, 12, 10), (5, 7, 3, 3), (6, 17, 5, 5),
 (7, 42, 190, 190), (8, 28, 1.5, 1.5);

INSERT INTO Menu (ID_Real, Date, NameMenu, BaseName, NameBl, Out, Kol, KodProd, SN, FN, Brutto, Netto, Price,
                  Code_Dish, "Реестр_Код", "Код_Карты", "Код_Калькуляции", "Дата_Утв", "Дата_Сост", sOut,
                  "Хим_состав", "Кол_порц")
SELECT 1, '02.01.2027', 'Обед', 'Первые блюда', r."Имя_Карты", 250, 25, s.code, p.sn, p.fn, b.brutto, s.netto,
       round(ifnull(g.value, 0) * b.brutto, 4), '124', r."Код", r."Код_Карты", r."Код_Калькуляции", r."Дата",
       (SELECT min(x."Дата") FROM "Реестр_Калькуляций" x WHERE x."Имя_Карты" = r."Имя_Карты"), '250', NULL, 100
FROM school_shchi s
JOIN prod p ON p.code = s.code
JOIN (SELECT k.n, CASE WHEN t.pct IS NULL THEN k.brutto ELSE round(k.netto * 100 / t.pct, 1) END AS brutto
      FROM school_shchi k LEFT JOIN season t ON t.code = k.code AND t.month = 1) b ON b.n = s.n
LEFT JOIN gram_price g ON g.outlet = 1 AND g.code = s.code
JOIN "Реестр_Калькуляций" r ON r."Код" = (SELECT max("Код") FROM "Реестр_Калькуляций")
ORDER BY s.n;
