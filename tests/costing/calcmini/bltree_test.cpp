/*
 * Checks how the recipe tree is filled from the recipe base: first the collections, then the
 * dishes of one collection on request. Each test connects the fixture's bases, possibly with
 * altered recipe SQL, and must call trShowBases before trShowDishes, because dishes hang under the
 * collection nodes. Node keys and captions are compared as text, and failures are read from the
 * captured dialog boxes.
 */
#include "calcmini_fixture.h"

#include "core/dbconn.h"
#include "platform/db/database.h"
#include "platform/ui/tree.h"
#include "recipes/ui/bltree.h"

#include <gtest/gtest.h>

using ym::ui::Tree;

namespace {

class BlTree : public calcmini::Bases {
protected:
    Tree tree;
    QStringList children(const QString& key)
    {
        // Tree children count from 1. Each entry joins key and caption, so one comparison covers
        // numbering, order and text.
        QStringList out;
        Tree::Node n = tree.node(key);
        for (int i = 1; i <= Tree::childCount(n); ++i)
            out << Tree::key(Tree::child(n, i)) + " " + Tree::text(Tree::child(n, i));
        return out;
    }
    void runSql(const QString& sql) { ym::db::executeScript(baseDir() + "/bl_base.mdb", sql, false); }
};

} // namespace

TEST_F(BlTree, CollectionsAndTheirDishesOrderedByName)
{
    connect();
    trShowBases(&tree);
    ASSERT_EQ(tree.rootCount(), 2);
    // Collections keep the order of their Base_ID rows; by name "Вторые блюда" would come first.
    EXPECT_EQ(Tree::key(tree.root(1)), "lst1");
    EXPECT_EQ(Tree::text(tree.root(1)), "Супы");
    EXPECT_EQ(Tree::key(tree.root(2)), "lst2");
    EXPECT_EQ(Tree::text(tree.root(2)), "Вторые блюда");
    EXPECT_EQ(tree.selected(), tree.root(1));

    trShowDishes(&tree, "lst1");
    // A dish key is "bld", the collection number and the dish's place by name, four digits each.
    // Борщ is therefore 00010001 although its stored key is bld1 and its row comes later.
    EXPECT_EQ(children("lst1"), (QStringList{"bld00010001 Борщ     [250]", "bld00010002 Щи     [200]"}));
    trShowDishes(&tree, "lst1"); // listed once
    EXPECT_EQ(Tree::childCount(tree.node("lst1")), 2);

    trShowDishes(&tree, "lst2");
    EXPECT_EQ(children("lst2"), (QStringList{"bld00020001 Котлета     [100/50]", "bld00020002 Рагу     [300]"}));
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // Rebuilding starts from nothing.
    trShowBases(&tree);
    EXPECT_EQ(tree.nodeCount(), 2);
}

TEST_F(BlTree, AFailingRowEndsTheListingWithTheErrorBoxAndKeepsEarlierNodes)
{
    QString sql = recipeSql();
    // By name the order is Азу, Бефстроганов, Котлета, Рагу, so the failure at the second row also
    // keeps the last two out.
    sql += "INSERT INTO r_main (l1, l2, l15, l13) VALUES ('Бефстроганов', NULL, 'bld9', '0');"
           "INSERT INTO r_main (l1, l2, l15, l13) VALUES ('Азу', '', 'bld8', '0');";
    connect(sql);
    trShowBases(&tree);
    trShowDishes(&tree, "lst2");
    // Азу (empty yield, still bracketed) comes first, the Null yield stops the listing.
    EXPECT_EQ(children("lst2"), (QStringList{"bld00020001 Азу     []"}));
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Ошибка формирования списка рецептур!\rНедопустимое использование Null\rmDishes\rtrShowDishes\rКод: 94");
    EXPECT_EQ(dlg->last().title, "Яствомер");
}

TEST_F(BlTree, ADishAddedWhileOpenMakesTheNextClickFailOnTheFirstKey)
{
    connect();
    trShowBases(&tree);
    trShowDishes(&tree, "lst1");
    // Two nodes now stand against three rows, so the dishes are listed again, and the first key,
    // bld00010001, is already in the tree.
    runSql("INSERT INTO r_soup (l1, l2, l15, l13) VALUES ('Уха', '300', 'bld4', '0');");
    trShowDishes(&tree, "lst1");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.endsWith("mDishes\rtrShowDishes\rКод: 35602"));
    EXPECT_EQ(Tree::childCount(tree.node("lst1")), 2);
}

TEST_F(BlTree, EmptyListAndCollectionWithoutDishes)
{
    QString sql = recipeSql();
    // The new row is third in Base_ID and so becomes lst3.
    sql += "CREATE TABLE r_none (l1 TEXT, l2 TEXT, l13 TEXT, l15 TEXT);"
           "INSERT INTO Base_ID VALUES ('Без блюд', 'r_none');";
    connect(sql);
    trShowBases(&tree);
    trShowDishes(&tree, "lst3");
    EXPECT_EQ(Tree::childCount(tree.node("lst3")), 0);

    runSql("DELETE FROM Base_ID;");
    dlg->clear();
    trShowBases(&tree);
    // The old collection nodes must go even when there is nothing to put in their place.
    EXPECT_EQ(tree.nodeCount(), 0);
    EXPECT_EQ(tree.selected(), nullptr);
}
