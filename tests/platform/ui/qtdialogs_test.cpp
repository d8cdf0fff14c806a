/*
 * Tests the Qt versions of the message box, the text prompt and the folder chooser by running the
 * real dialogs. Each dialog call blocks until the window closes, so a test first schedules an
 * action with onModal and then makes the call; the action inspects the window and closes it from
 * within. What it saw goes into local variables, which are checked together with the answer after
 * the call returns.
 */
#include "platform/ui/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace ym::ui;

namespace {
// Runs act on the modal window once it is shown inside exec().
void onModal(std::function<void(QWidget*)> act)
{
    // The zero timer fires only once an event loop runs, here the dialog's own, so onModal has to
    // come before the call that opens the dialog. It serves one dialog; each further one needs a
    // new call.
    QTimer::singleShot(0, qApp, [act] {
        QWidget* w = QApplication::activeModalWidget();
        // If Qt reports no active modal window, as can happen when none has the focus, the visible
        // modal top-level window is used.
        if (!w)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isModal())
                    w = top;
        ASSERT_NE(w, nullptr);
        act(w);
    });
}
} // namespace

TEST(QtDialogs, MessageBoxShowsPlainTextWithLineBreaksAndAnswersTheButtonPressed)
{
    QtDialogs qt;
    QString shownText, title;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // The properties are read before the click, because the click ends the dialog. The references
    // stay good, as the locals outlive the blocking call.
    onModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        format = box->textFormat();
        title = box->windowTitle();
        icon = box->icon();
        buttons = box->buttons().size();
        box->button(QMessageBox::No)->click();
    });
    // Three things at once: the tags must show as plain text, the "\r" must become a line break,
    // and the empty title must be replaced by the program's name.
    EXPECT_EQ(qt.msgBox("<b>Сохранить?</b>\rстрока 2", vbYesNoCancel | vbExclamation, QString()), vbNo);
    EXPECT_EQ(shownText, "<b>Сохранить?</b>\nстрока 2");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, "Сметрия");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 3);

    // Rejecting acts like closing the window without pressing a button.
    onModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(qt.msgBox("Ошибка", vbCritical, "Яствомер"), vbOK); // closed: the only button
}

TEST(QtDialogs, InputBoxIsWideEnoughForItsTitle)
{
    QtDialogs qt;
    const QString title = "Корректировка цены продукта в меню на выбранную дату";
    int width = 0, titleWidth = 0;
    // Both widths are measured while the dialog is on screen, the title's in the dialog's own
    // font.
    onModal([&](QWidget* w) {
        width = w->width();
        titleWidth = w->fontMetrics().horizontalAdvance(title);
        static_cast<QDialog*>(w)->reject();
    });
    qt.inputBox("Цена:", title, "1");
    EXPECT_GT(width, titleWidth);
}

TEST(QtDialogs, InputBoxTellsCancelFromEmptyAnswer)
{
    QtDialogs qt;
    QString label;
    onModal([&](QWidget* w) {
        auto* box = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(box, nullptr);
        label = box->labelText();
        EXPECT_EQ(box->textValue(), "старое");
        // Accepting an emptied box must give an optional that holds an empty string; the rejected
        // dialog below gives one without a value.
        box->setTextValue(QString());
        box->accept();
    });
    const auto ok = qt.inputBox("Имя\rблюда:", "Блюдо", "старое");
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(ok->isEmpty());
    EXPECT_EQ(label, "Имя\nблюда:");

    onModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(qt.inputBox("Имя:", QString(), "x").has_value());

    // An "&" of a name in the prompt is shown, never taken for an access letter: the label,
    // tied to the text box, doubles it.
    bool tied = false;
    onModal([&](QWidget* w) {
        auto* l = w->findChild<QLabel*>();
        ASSERT_NE(l, nullptr);
        label = l->text();
        tied = l->buddy() != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    qt.inputBox("Введите новую цену за уп&к", QString(), "1");
    // Which text is right depends on the label: with a buddy widget Qt reads a single "&" as a
    // shortcut mark, so it has to be doubled to show; without one it stays single.
    EXPECT_EQ(label, tied ? "Введите новую цену за уп&&к" : "Введите новую цену за уп&к");
}

TEST(QtDialogs, FolderDialogGivesChosenFolderOrNothing)
{
    QtDialogs qt;
    QTemporaryDir tmp;
    QString caption;
    onModal([&](QWidget* w) {
        auto* box = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        // The cast is needed because accept() is protected in QFileDialog but public in QDialog.
        static_cast<QDialog*>(box)->accept(); // the start folder itself
    });
    EXPECT_EQ(qt.browseForFolder("Папка для\rкарт", tmp.path()), tmp.path());
    EXPECT_EQ(caption, "Папка для\nкарт");

    onModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(qt.browseForFolder("Папка", tmp.path()).has_value());
}
