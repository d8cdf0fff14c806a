/*
 * Routes message, input and folder questions to the Dialogs object in g_installed, or to a shared
 * QtDialogs when none is installed. QtDialogs shows modal Qt windows and translates between the vb
 * style and answer codes and Qt's buttons. ScriptedDialogs installs itself when constructed,
 * records each question in m_boxes and answers from its queues without opening a window.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace ym::ui {

namespace {
Dialogs* g_installed = nullptr;

QString shown(QString text)
{
    // The pairs go first; replacing "\r" alone would make two line breaks of each "\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace('\r', '\n');
    return text;
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? appTitle() : title;
}
} // namespace

QString appTitle()
{
    return QStringLiteral("Сметрия");
}

Dialogs& dialogs()
{
    static QtDialogs qt;
    return g_installed ? *g_installed : qt;
}

// The object is not owned, so it must stay alive while installed. Null brings the Qt dialogs back.
void setDialogs(Dialogs* d)
{
    g_installed = d;
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return dialogs().msgBox(text, style, titleOr(title));
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return dialogs().inputBox(prompt, titleOr(title), defaultText);
}

std::optional<QString> browseForFolder(const QString& title, const QString& startFolder)
{
    return dialogs().browseForFolder(title, startFolder);
}

int QtDialogs::msgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    // Plain text: a message that holds "<" is never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown(text));
    // The icon is one value in bits 4 to 6, not a set of flags: in the usual Visual Basic
    // numbering vbExclamation (48) has the bits of both vbCritical (16) and vbQuestion (32), so
    // the masked value is compared whole.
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
    // A request for the second button falls back to the first when the box has a single button.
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
    // Reached for sets with neither Cancel nor No: abort/retry/ignore gives vbAbort, a lone OK
    // gives vbOK.
    return buttons.first().answer;
}

std::optional<QString> QtDialogs::inputBox(const QString& prompt, const QString& title,
                                           const QString& defaultText)
{
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(titleOr(title));
    box.setInputMode(QInputDialog::TextInput);
    box.setLabelText(shown(prompt));
    box.setTextValue(defaultText);
    // QInputDialog offers no setting for its label's text format, so the label is looked up among
    // its children; plain text keeps "<" in a prompt from being read as markup.
    if (auto* label = box.findChild<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field gives an empty string, which callers can tell from the nullopt of a
    // cancelled box.
    return box.textValue();
}

std::optional<QString> QtDialogs::browseForFolder(const QString& title, const QString& startFolder)
{
    const QString d = QFileDialog::getExistingDirectory(QApplication::activeWindow(), shown(title), startFolder);
    if (d.isEmpty())
        return std::nullopt;
    return d;
}

ScriptedDialogs::ScriptedDialogs()
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // If another object has been installed since, it stays in place.
    if (g_installed == this)
        setDialogs(nullptr);
}

// The question is recorded before an answer is chosen. Queued answers are used up in order and are
// not checked against the button set; with none left, the set's first button answers, such as
// vbYes for vbYesNo.
int ScriptedDialogs::msgBox(const QString& text, int style, const QString& title)
{
    m_boxes.append({QStringLiteral("msg"), text, style, title, QString()});
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    switch (style & 7) {
    case vbOKCancel: return vbOK;
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    default: return vbOK;
    }
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText)
{
    m_boxes.append({QStringLiteral("input"), prompt, 0, title, defaultText});
    if (!m_inputs.isEmpty())
        return m_inputs.takeFirst();
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::browseForFolder(const QString& title, const QString& startFolder)
{
    // The title is recorded as the text and the start folder as the default, leaving the title
    // field empty.
    m_boxes.append({QStringLiteral("folder"), title, 0, QString(), startFolder});
    if (!m_folders.isEmpty())
        return m_folders.takeFirst();
    return std::nullopt;
}

} // namespace ym::ui
