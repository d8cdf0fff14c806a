/*
 * Checks that message, input and folder boxes go to whichever dialogs object is installed.
 * Constructing a ScriptedDialogs installs it and destroying it brings back the one before. Answers
 * must be queued before the call that takes them; with none left, a box gets its default answer.
 */
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

using namespace ym::ui;

TEST(ScriptedDialogs, RecordsBoxesAndGivesQueuedOrDefaultAnswers)
{
    ScriptedDialogs d;
    EXPECT_EQ(&dialogs(), &d);

    d.queueAnswer(vbNo);
    EXPECT_EQ(MsgBox("Удалить?", vbYesNo | vbQuestion), vbNo);
    EXPECT_EQ(MsgBox("Ещё?", vbYesNoCancel | vbQuestion, "Своё"), vbYes); // first button
    EXPECT_EQ(MsgBox("Готово"), vbOK);

    ASSERT_EQ(d.boxes().size(), 3);
    EXPECT_EQ(d.boxes()[0].title, "Сметрия");
    EXPECT_EQ(d.boxes()[0].buttons(), vbYesNo);
    EXPECT_EQ(d.boxes()[0].icon(), vbQuestion);
    EXPECT_EQ(d.boxes()[1].title, "Своё");
    EXPECT_EQ(d.last().text, "Готово");

    // An empty string stands for OK with no text and nullopt for Cancel; the two input boxes below
    // take them in this order.
    d.queueInput(QString());
    d.queueInput(std::nullopt);
    const auto empty = InputBox("Имя:", QString(), "старое");
    ASSERT_TRUE(empty.has_value()); // OK on an empty answer is no Cancel
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_FALSE(InputBox("Имя:").has_value());
    EXPECT_FALSE(InputBox("Имя:").has_value()); // nothing queued: Cancel
    // The three message boxes came first in the same list, so the first input box has index 3.
    EXPECT_EQ(d.boxes()[3].defaultText, "старое");
    EXPECT_EQ(d.boxes()[3].title, "Сметрия");

    d.queueFolder(QString("/tmp"));
    EXPECT_EQ(browseForFolder("Папка", "/home"), QString("/tmp"));
    EXPECT_FALSE(browseForFolder("Папка").has_value());
    EXPECT_EQ(d.last().kind, "folder");
}

TEST(ScriptedDialogs, GoneInstallsAgainTheOneItReplaced)
{
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        EXPECT_EQ(&dialogs(), &inner);
    }
    EXPECT_EQ(&dialogs(), &outer);
    MsgBox("Снова");
    EXPECT_EQ(outer.last().text, "Снова");
}

TEST(Dialogs, WithNoneInstalledABoxGetsTheDefaultAnswer)
{
    // The previous pointer is kept and put back at the end, so that later tests do not run with
    // none installed.
    Dialogs* before = setDialogs(nullptr);
    EXPECT_EQ(MsgBox("Без окон", vbYesNo), vbYes);
    EXPECT_FALSE(InputBox("Имя:").has_value());
    setDialogs(before);
}

