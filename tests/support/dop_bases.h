#pragma once
// The bases of PricesBases as the start-up leaves them (connection 4 on the costing base's unit
// groups, the globals of the files and folders, Ref_Prod) and additional bases beside them:
// costing bases dop_calc/kafe.mdb (outlet "Кафе «Уют»", menu kind "Бизнес-ланч") and
// dop_calc/bar.mdb (outlet "Бар", no menu kinds table), the product base dop_bp/opt.mdb and the
// recipe base dop_bb/school.mdb. The standard costing base has the outlet "Столовая" and the
// menu kinds "Завтрак" and "Обед"; the product bases have the program's own products table.
#include "prices_bases.h"

namespace ym::test {

class DopBases : public PricesBases {
protected:
    void SetUp() override;
    // The product bases have the program's own schema (data/demo/schema/prod.sql).
    void makeBases() override;
    // A costing base with every table a switch needs, an outlet and, unless kind is empty, a
    // menu kind of these names. file is relative to the base folder.
    QString costingBase(const QString& file, const QString& outlet, const QString& kind);
};

} // namespace ym::test
