-- Rows of the additional product base "dop_bp/opt.mdb": the products of a wholesale
-- catalogue, with the names it uses and the losses of cleaning by machine.
-- Needs common/products.sql.

INSERT INTO dt010 ("Код", "Имя", "Имя2", Out, l72)
SELECT code, sn || ' (опт)', fn || ', оптовая поставка', out_pct, 0 FROM prod ORDER BY code;

-- Machine cleaning keeps more of the potatoes than cleaning by hand.
UPDATE dt010 SET l72 = 1,
  "Потери1"  = 70, "Потери2"  = 70, "Потери3"  = 65, "Потери4"  = 65,
  "Потери5"  = 65, "Потери6"  = 65, "Потери7"  = 85, "Потери8"  = 85,
  "Потери9"  = 80, "Потери10" = 80, "Потери11" = 75, "Потери12" = 75
WHERE "Код" = 1;

-- A product that only this catalogue has; its full name is left empty.
INSERT INTO dt010 ("Код", "Имя", "Имя2", Out, l72) VALUES (43, 'Фарш говяжий', NULL, 100, 0);
