/*
 * Sends message boxes, prompts, folder dialogs and status feedback to whichever implementation is
 * installed, through two global pointers that own nothing. The free functions fill in an empty
 * title and forward to dialogs(), which falls back to a writer on the error output while none is
 * installed. The scripted implementation installs itself when constructed, records each box before
 * looking for a queued answer, and puts its predecessor back when destroyed.
 */
#include "platform/dialogs/dialogs.h"

#include <cstdio>
#include <utility>

namespace ym::ui {

namespace {
Dialogs* g_installed = nullptr;
Feedback* g_feedback = nullptr;

int defaultAnswer(int style)
{
    // The low three bits hold the button set; icon and default-button bits drop out. vbYesNo +
    // vbQuestion + vbDefaultButton2 is 292, and 292 & 7 is 4, so the answer is vbYes.
    switch (style & 7) {
    case vbOKCancel: return vbOK;
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    default: return vbOK;
    }
}

// With no windows, a box is written where the user of a command line sees it.
class ErrorOutput : public Dialogs {
public:
    int msgBox(const QString& text, int style, const QString& title) override
    {
        write(title, text);
        return defaultAnswer(style);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString&) override
    {
        write(title, prompt);
        // Reads as a cancelled prompt; the default text is not taken as an answer.
        return std::nullopt;
    }
    std::optional<QString> browseForFolder(const QString& title, const QString&) override
    {
        write(QString(), title);
        return std::nullopt;
    }

private:
    static void write(const QString& title, QString text)
    {
        // A bare "\r" would send a terminal back to the start of the line, and the next part would
        // overwrite the previous one.
        text.replace('\r', '\n');
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
    }
};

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
    static ErrorOutput none;
    return g_installed ? *g_installed : none;
}

Dialogs* setDialogs(Dialogs* d)
{
    return std::exchange(g_installed, d);
}

Feedback* feedback()
{
    return g_feedback;
}

Feedback* setFeedback(Feedback* f)
{
    return std::exchange(g_feedback, f);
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

ScriptedDialogs::ScriptedDialogs() : m_previous(setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    // If another implementation was installed later, it stays: restoring m_previous then would
    // remove it.
    if (g_installed == this)
        setDialogs(m_previous);
}

int ScriptedDialogs::msgBox(const QString& text, int style, const QString& title)
{
    m_boxes.append({QStringLiteral("msg"), text, style, title, QString()});
    // Answers leave in the order they were queued and are not checked against the buttons of the
    // box.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return defaultAnswer(style);
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& prompt, const QString& title,
                                                 const QString& defaultText)
{
    m_boxes.append({QStringLiteral("input"), prompt, 0, title, defaultText});
    // A queued nullopt plays a cancel explicitly, with the same result as an empty queue.
    if (!m_inputs.isEmpty())
        return m_inputs.takeFirst();
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::browseForFolder(const QString& title, const QString& startFolder)
{
    m_boxes.append({QStringLiteral("folder"), title, 0, QString(), startFolder});
    if (!m_folders.isEmpty())
        return m_folders.takeFirst();
    return std::nullopt;
}

} // namespace ym::ui
