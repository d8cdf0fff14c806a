#include "platform/ui/qtdialogs.h"

#include "platform/ui/popup.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <limits>

namespace ym::ui {

namespace {

QString shown(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? appTitle() : title;
}

} // namespace

int QtDialogs::msgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    // Plain text: a message that holds "<" is never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown(text));
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QMessageBox::StandardButton b; int answer; };
    QList<B> buttons;
    switch (style & 7) {
    case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: buttons = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B& b : buttons)
        all |= b.b;
    box.setStandardButtons(all);
    const int def = (style & vbDefaultButton2) && buttons.size() > 1 ? 1 : 0;
    box.setDefaultButton(buttons[def].b);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B& b : buttons)
        if (b.b == clicked)
            return b.answer;
    // Closed by Esc or the window's close button.
    for (const B& b : buttons)
        if (b.answer == vbCancel || b.answer == vbNo)
            return b.answer;
    return buttons.first().answer;
}

namespace {
// The window manager cuts a title longer than the window: the prompt is made wide enough
// for its title and the title bar's buttons, within the screen.
int promptWidth(const QString& title, const QWidget& box)
{
    const int wanted = box.fontMetrics().horizontalAdvance(title) * 6 / 5 + 160;
    int limit = 1600;
    if (const QScreen* screen = box.screen())
        limit = screen->availableGeometry().width() * 4 / 5;
    return std::clamp(wanted, 320, std::max(320, limit));
}
} // namespace

std::optional<QString> QtDialogs::inputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    box.setInputMode(QInputDialog::TextInput);
    // The label is tied to the text box, so a lone "&" of a name in the prompt would mark an
    // access letter: the prompt is shown as written.
    box.setLabelText(plainCaption(shown(prompt)));
    if (auto* label = box.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The dialog's layout sets its own minimum size, so the width goes on the text box. A long
    // text is taken whole, never cut at the box's default length without a word: what it is for
    // says whether it is too long.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        edit->setMinimumWidth(promptWidth(box.windowTitle(), box));
        edit->setMaxLength(std::numeric_limits<int>::max());
    }
    box.setTextValue(defaultText);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> QtDialogs::browseForFolder(const QString& title, const QString& startFolder)
{
    const QString d = QFileDialog::getExistingDirectory(QApplication::activeWindow(), shown(title), startFolder);
    if (d.isEmpty())
        return std::nullopt;
    return d;
}

} // namespace ym::ui
