#pragma once
// Three small bases connected as 1 (costing), 2 (products) and 3 (recipes), with settings in a
// temporary file. Recipes: "Супы" (Борщ 250 g, Щи 200 g) and "Вторые блюда" (Котлета 100/50,
// Рагу without products). Prices per kilogram: product 1 at 50, product 2 at 30, for outlet 1
// "Столовая" and outlet 2 "Буфет".
#include "support/db_fixture.h"
#include "support/settings_fixture.h"

#include <QString>
#include <ostream>

// Failures print texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace calcmini {

class Bases : public ym::test::DbTest {
protected:
    void SetUp() override;
    // The recipe base's SQL; a test may change it before calling connect().
    static QString recipeSql();
    // Makes the three bases from the given recipe SQL and connects them.
    void connect(const QString& recipes = recipeSql());
    TempSettings settings;
};

} // namespace calcmini
