#include "recipes/ui/bltree.h"

#include "core/dbconn.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/keys.h"
#include "platform/db/database.h"
#include "platform/ui/tree.h"
#include "platform/values/values.h"

using ym::ui::Tree;

namespace {

// The collection list on connection 3. Its name comes from the settings: matched to the base's
// table and quoted, so it can only name a table.
void openList()
{
    Base_Select(QStringLiteral("3"));
    Rec_Open(QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_BlBases));
}

QString text(const QString& field)
{
    const ym::db::Field f = Fld(field);
    if (f.isNull())
        ym::raise(ym::errInvalidNull);
    return f.text();
}

} // namespace

void trShowBases(Tree* tree)
{
    openList();
    tree->setHideSelection(false);
    tree->clear();
    const qint32 count = Rec_Count();
    Rec_MoveFirst();
    for (qint32 i = 1; i <= count; ++i) {
        // A collection without a name shows an empty node.
        tree->addRoot(QStringLiteral("lst") + QString::number(i), Fld(QStringLiteral("BD_Name")).text());
        Rec_MoveNext();
    }
    if (tree->nodeCount() > 0)
        tree->select(tree->node(1));
}

void trShowDishes(Tree* tree, const QString& key)
{
    try {
        openList();
        const int position = Key_Num(key);
        Rec_Move(position, 1);
        // The table name comes from the base: quoted as well.
        const QString table = text(QStringLiteral("BD_Table"));
        Rec_Open(QStringLiteral("SELECT l1,l2 FROM ") + ym::db::quoteIdentifier(table) +
                 QStringLiteral(" WHERE l15 LIKE '*bld*' ORDER BY l1"));
        Tree::Node base = tree->node(key);
        const qint32 count = Rec_Count();
        if (count == Tree::childCount(base))
            return;
        Rec_MoveFirst();
        const QString prefix = QStringLiteral("bld") + Num_To_4(position);
        for (qint32 i = 1; i <= count; ++i) {
            const QString name = text(QStringLiteral("l1"));
            const QString yield = text(QStringLiteral("l2"));
            tree->addChild(base, prefix + Num_To_4(i), name + QStringLiteral("     [") + yield + ']');
            Rec_MoveNext();
        }
    } catch (const ym::VbError& e) {
        Err_Message(QStringLiteral("Ошибка формирования списка рецептур!\r") + e.description(),
                    QStringLiteral("mDishes"), QStringLiteral("trShowDishes"), e.number());
    }
}
