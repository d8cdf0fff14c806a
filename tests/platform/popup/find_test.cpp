#include "platform/ui/find.h"
#include "platform/ui/grid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ym::ui;

namespace {

// The old key codes of the keys these tests press.
int keyCodeOf(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace: return e.modifiers() & Qt::ControlModifier ? 127 : 8;
    case Qt::Key_Return: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    default: return e.text().isEmpty() ? 0 : e.text().at(0).unicode();
    }
}

// A list bound to its search label as the product window binds them: focus resets, key presses
// search (a consumed key never reaches the list), key releases move on.
struct Wiring : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QString name;
        if (event->type() == QEvent::FocusIn) {
            Find_Reset(name);
        } else if (event->type() == QEvent::KeyPress) {
            int code = keyCodeOf(*static_cast<QKeyEvent*>(event));
            if (code == 38 || code == 40)
                return false; // types nothing
            Find_KeyPress(code, 2, name);
            if (code == 0)
                return true;
        } else if (event->type() == QEvent::KeyRelease) {
            int code = keyCodeOf(*static_cast<QKeyEvent*>(event));
            Find_KeyUp(code, 2, name);
        }
        return QObject::eventFilter(watched, event);
    }
};

const QStringList kNames = {"", "Молоко", "Сметана", "масло сливочное", "Свёкла", "МОЛОТЫЙ перец", "Хлеб"};

struct Search : ::testing::Test {
    QWidget form;
    QListWidget* list = new QListWidget(&form);
    QLabel* label = new QLabel(&form);
    QLineEdit* other = new QLineEdit(&form);
    Wiring wiring;

    void SetUp() override
    {
        auto* lay = new QVBoxLayout(&form);
        lay->addWidget(list);
        lay->addWidget(label);
        lay->addWidget(other);
        list->setObjectName("lProds");
        label->setObjectName("lFind");
        setControlTag(list, "lFind");
        list->addItems(kNames);
        list->installEventFilter(&wiring);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        list->setFocus();
        list->setCurrentRow(6);
    }
    void type(const QString& text)
    {
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, list, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
};

} // namespace

TEST_F(Search, TypedLettersSelectTheFirstEntryContainingThemInAnyCase)
{
    const struct {
        QString typed;
        QString label;
        int row;
    } cases[] = {
        {"м", "М", 1},
        {"мол", "Мол", 1},
        {"МАС", "МАС", 3},    // a lower-case entry
        {"свё", "Свё", 4},    // ё folds too
        {"СВЕ", "СВЕ", 4},    // е is no ё: the selection stays on the match of "СВ"
        {"перец", "Перец", 5},
        {"zz", "Zz", 6},      // no match: the label still shows the whole text
    };
    for (const auto& c : cases) {
        list->setCurrentRow(6);
        QTest::keyClick(list, Qt::Key_Escape);
        list->setCurrentRow(6);
        type(c.typed);
        EXPECT_EQ(label->text(), c.label) << c.typed.toStdString();
        EXPECT_EQ(list->currentRow(), c.row) << c.typed.toStdString();
    }
}

TEST_F(Search, EditingKeysChangeTheSearchText)
{
    type("мол");
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(label->text(), "Мо");
    QTest::keyClick(list, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(list->currentRow(), 1); // an empty text: the first entry that is not empty

    type("хл");
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(list->currentRow(), 1);

    // Keys left to the list: Backspace on an empty text, control characters, Enter in a list.
    for (int code : {8, 127, 13, 9, 3}) {
        int key = code;
        QString name;
        Find_KeyPress(key, 0, name);
        EXPECT_EQ(key, code);
        EXPECT_EQ(name, "lFind"); // taken from the list's Tag
        EXPECT_EQ(label->text(), "");
    }
    type("с");
    int enter = 13;
    QString name = "lFind";
    Find_KeyPress(enter, 0, name);
    EXPECT_EQ(enter, 13);
    EXPECT_EQ(label->text(), "С");

    // Getting the focus again starts a new search.
    other->setFocus();
    list->setFocus();
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(controlTag(label), "");
}

TEST_F(Search, DownAndUpMoveToTheNextAndPreviousMatch)
{
    type("мол");
    ASSERT_EQ(list->currentRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 5); // past Сметана, масло and Свёкла
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 6); // no later match: where the key put it
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 5);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);

    int down = 40;
    QString name;
    Find_KeyUp(down, 0, name);
    EXPECT_EQ(down, 0); // found: the key is taken

    // With no search text the arrows move as usual.
    QTest::keyClick(list, Qt::Key_Escape);
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 3);
    int up = 38;
    Find_KeyUp(up, 0, name);
    EXPECT_EQ(up, 38);
}

TEST_F(Search, OtherControlsAndMissingLabelsAreLeftAlone)
{
    other->setFocus();
    int key = 'a';
    QString name;
    Find_KeyPress(key, 0, name);
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(name, "");

    list->setFocus();
    setControlTag(list, "нет_такой");
    Find_KeyPress(key, 0, name);
    EXPECT_EQ(key, 'a');
    EXPECT_EQ(list->currentRow(), 6);
}

TEST(SearchGrid, TheGridColumnIsSearchedAndEnterEndsTheSearch)
{
    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* grid = new Grid(&form);
    auto* label = new QLabel(&form);
    label->setObjectName("lFindG");
    lay->addWidget(grid);
    lay->addWidget(label);
    grid->addColumn("code", "Код");
    grid->addColumn("name", "Название");
    grid->setRowMode(true);
    const QStringList names = {"Говядина", "гречка", "Морковь", "Горох"};
    for (const QString& n : names)
        grid->setCell(grid->addRow(), "name", n);
    grid->setCell(1, "code", "гор"); // column 1 is not searched
    setControlTag(grid, "lFindG");
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->setFocus();
    grid->setSelected(3, 2);

    QString name;
    int key = 0x0433; // г
    Find_KeyPress(key, 2, name);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(name, "lFindG");
    EXPECT_EQ(grid->selectedRow(), 1);
    key = 0x043E; // о
    Find_KeyPress(key, 2, name);
    EXPECT_EQ(label->text(), "Го");
    EXPECT_EQ(grid->selectedRow(), 1);

    grid->setSelected(2, 2); // as the Down key leaves it
    key = 40;
    Find_KeyUp(key, 2, name);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(grid->selectedRow(), 4);
    EXPECT_TRUE(grid->redraw());
    key = 38;
    Find_KeyUp(key, 2, name);
    EXPECT_EQ(grid->selectedRow(), 4); // Up starts on the selected row, a match itself

    key = 13;
    Find_KeyUp(key, 2, name);
    EXPECT_EQ(label->text(), "");
    key = 0x0433;
    Find_KeyPress(key, 2, name);
    key = 13;
    Find_KeyPress(key, 2, name); // Enter on a key press empties it without searching
    EXPECT_EQ(key, 0);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(grid->selectedRow(), 1);

    // A column outside the grid finds nothing and fails nothing.
    key = 0x0433;
    EXPECT_NO_THROW(Find_KeyPress(key, 9, name));
    EXPECT_EQ(label->text(), "Г");
}

TEST(SearchMatch, CaseFoldsCyrillicAndEmptyEntriesNeverMatch)
{
    const struct {
        QString text, part;
        bool match;
    } cases[] = {
        {"Щавель", "ЩАВ", true}, {"ЁЛКА", "ёлк", true}, {"Йогурт", "йог", true},
        {"Ель", "ё", false},     {"", "", false},        {"Хлеб", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findMatches(c.text, c.part), c.match) << c.text.toStdString() << " / " << c.part.toStdString();
}
