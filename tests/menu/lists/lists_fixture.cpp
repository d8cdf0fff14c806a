/*
 * Supplies the rows and the simulated user actions shared by the tests of the list windows. SetUp
 * fills the bases; the static helpers find a window's list by object name and send real mouse and
 * key events to it, so focus changes and handlers run as they would for a user. column() then
 * reads the table past the window, to compare what was stored with what is shown.
 */
#include "lists_fixture.h"

#include "core/dbconn.h"
#include "platform/db/database.h"
#include "platform/values/values.h"

namespace lists {

void Windows::SetUp()
{
    PricesBases::SetUp();
    // dt103 is only filled here, as the base fixture already has it, while menu_name and Menu are
    // created. The mark-ups in dt103 are texts, so '12,5' keeps its comma.
    calc(QStringLiteral(
        "INSERT INTO dt103 (ID, l1, l2) VALUES (3, 'Столовая', '12,5'), (7, NULL, '5'), (9, 'Буфет', 'abc'),"
        " (11, 'Буфет', NULL);"
        "CREATE TABLE menu_name (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, menu_name TEXT COLLATE NOCASE, Nac REAL);"
        "INSERT INTO menu_name (menu_name, Nac) VALUES ('Завтрак', 20), ('Обед', NULL);"
        "CREATE TABLE Menu (ID INTEGER PRIMARY KEY AUTOINCREMENT, ID_Real INTEGER, Date TEXT COLLATE NOCASE,"
        " NameMenu TEXT COLLATE NOCASE);"
        "INSERT INTO Menu (ID_Real, Date, NameMenu) VALUES (3, '01.12.2026', 'Обед'), (3, '02.12.2026', 'Обед');"));
}

namespace {

// The windows name their list either lReal or lMenu; a window handed to the helpers must hold one
// of them.
QListWidget* listOf(QWidget& w)
{
    auto* list = w.findChild<QListWidget*>(QStringLiteral("lReal"));
    return list ? list : w.findChild<QListWidget*>(QStringLiteral("lMenu"));
}

} // namespace

QStringList Windows::lines(QWidget& w)
{
    QListWidget* list = listOf(w);
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void Windows::click(QWidget& w, int row)
{
    QListWidget* list = listOf(w);
    // Item rectangles are in viewport coordinates, so the event goes to the viewport and not to
    // the list itself. The row must exist.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void Windows::doubleClick(QWidget& w, int row)
{
    QListWidget* list = listOf(w);
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A plain click comes first, as with a real mouse: it selects the line and takes the focus
    // before the double click arrives.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void Windows::key(QWidget& w, Qt::Key k)
{
    QListWidget* list = listOf(w);
    list->setFocus();
    QTest::keyClick(list, k);
}

void Windows::typeMarkup(QWidget& w, const QString& text, int thenRow)
{
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("tNac"));
    box->setFocus();
    box->selectAll();
    // Removing the old text by key lets an empty text work too: keyClicks then types nothing and
    // the box stays empty.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    // The click moves the focus out of the box, which is the moment the windows check and store a
    // mark-up.
    click(w, thenRow);
}

QStringList Windows::column(const QString& sql)
{
    // Selects the base for the query. The SQL must name its column v, since the loop reads that
    // field.
    Base_Select(QStringLiteral("1"));
    const Rec_Rows q = Rec_Query(sql);
    QStringList out;
    // NULL gets a marker of its own so that a test can tell it from an empty text.
    for (int i = 0; i < q.count(); ++i)
        out.append(q.field(i, "v").isNull() ? QStringLiteral("<null>") : q.field(i, "v").text());
    return out;
}

} // namespace lists
