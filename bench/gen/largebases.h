#pragma once
// Large costing, product and recipe bases with the demo schema, for the benchmarks.
#include "platform/dialogs/dialogs.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace ym::bench {

struct LargeBaseSizes {
    int products = 20000;     // products, each with a price row
    int outlets = 10;         // outlets, each with mark-up rules for a tenth of the products
    int dishes = 5000;        // dishes of 5 to 25 products, over five collections
    int menuRows = 100000;    // stored-menu rows (product lines), spread over a year
    int registerRows = 0;     // costing-card register rows at least (the menus' costings, then more of their dishes)
};

struct LargeBaseFiles {
    QString calc;  // db101.mdb
    QString prod;  // db011.MDB
    QString bl;    // bl_base.mdb
};

// The schema folder of the source tree (data/demo/schema).
QString schemaDir();

// Writes the three bases into folder (made when missing; files of those names are
// replaced). The same seed gives the same bases. Throws VbError on failure.
LargeBaseFiles writeLargeBases(const QString& folder, const LargeBaseSizes& sizes,
                               unsigned seed = 1, const QString& schema = schemaDir());

// Points the program at folder (its bases in folder/DB) with the default settings and connects
// the three bases as 1, 2 and 3. Throws VbError when one does not connect.
void connectLargeBases(const QString& folder);

// Readies a run's temporary folder: checked, the settings store in a file of its own there; the
// boxes scripted. Throws VbError when the folder could not be made.
std::unique_ptr<ym::ui::ScriptedDialogs> benchFolder(const QTemporaryDir& dir);

} // namespace ym::bench
