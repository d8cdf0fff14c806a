/*
 * Builds and runs a settings dialog in which an edit goes to the store as soon as it is made. Two
 * static tables describe the card lines and the check boxes, and the constructor, the fill code
 * and the tab order run over them. A control's signal passes through a guard to a handler, which
 * often ends in SaveParam, where the control's object name is the storage key. While bLoading is
 * set those signals write nothing, apart from the rule in compositionChanged. loadFill runs at the
 * end of construction; Form_Activate has to run later to fill the option boxes, the coefficients
 * and the unit list.
 */
#include "core/ui/frmfeat.h"

#include "core/dbconn.h"
#include "core/ui/qtentry.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/ui/mdimain.h"
#include "core/options.h"
#include "platform/dialogs/dialogs.h"
#include "platform/values/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// A box that was stored greyed shows greyed; a click only ever ticks or clears it.
class FeatCheck : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // setCheckValue turns a box tristate when 2 was stored, and the inherited click would then
    // cycle through grey too. Here grey and cleared both go to ticked, and ticked goes to cleared.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// The mark-up and VAT boxes hold a number or nothing; a paste or key that would make them hold
// anything else is refused.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Intermediate is never returned, so the line edit drops an unfit edit at once and keeps its
    // old text. Text set from code is not checked, which lets loadFill show a stored text that is
    // no number.
    State validate(QString& input, int&) const override
    {
        // Handled before parsing, because an empty text would not count as a number but has to be
        // allowed.
        if (input.isEmpty())
            return Acceptable;
        for (const QChar c : input)
            if (!KeyAscii_Num_Check(c.unicode(), false))
                return Invalid;
        double v = 0;
        return ym::parseNumber(input, v) ? Acceptable : Invalid;
    }
};

// The price factor divides the preliminary costing's norms and multiplies its prices, rounded to
// a whole number: a text that is no number, or one that rounds to 0, is refused. What may still
// become a factor while it is typed ("", "0" on the way to "0,7") is let through unsaved.
class FactorValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Intermediate lets the text stand in the box while hasAcceptableInput() is false. SaveParam
    // then skips the write, and factorBoxLeft restores the stored factor if the user leaves the
    // box in that state.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (!KeyAscii_Num_Check(c.unicode(), false))
                return Invalid;
        double v = 0;
        // These texts do not parse yet. Refusing them would make it impossible to type "-3" or
        // "1,5" one character at a time.
        if (!ym::parseNumber(input, v))
            return input.isEmpty() || input == QLatin1String("-") || input.endsWith(QLatin1Char(',')) ? Intermediate
                                                                                                        : Invalid;
        // Tests the rounded value, not the typed one: "0,7" rounds to 1 and is accepted, while
        // "0,4" rounds to 0 and stays unfinished.
        return ym::roundEven(v) != 0 ? Acceptable : Intermediate;
    }
};

// The inverse of setCheckValue: cleared, ticked and greyed become "0", "1" and "2".
QString checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return QStringLiteral("1");
    case Qt::PartiallyChecked:
        return QStringLiteral("2");
    default:
        return QStringLiteral("0");
    }
}

// Shows a stored check value; false (control unchanged) for a value other than 0, 1 or 2.
bool setCheckValue(QCheckBox* box, const QString& stored)
{
    // A text that does not convert leaves through the catch before the box is touched, so the
    // control keeps the state it had.
    int v = 0;
    try {
        v = ym::cint(stored);
    } catch (const ym::VbError&) {
        return false;
    }
    if (v < 0 || v > 2)
        return false;
    // The box stays tristate after this, so FeatCheck has to keep clicks from returning to grey.
    if (v == 2)
        box->setTristate(true);
    box->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    return true;
}

// The old multi-line boxes kept "\r\n" line breaks; the store keeps them so.
QString storedText(const QPlainTextEdit* box)
{
    // The box reports its line breaks as a single "\n", so a plain replacement cannot double a
    // "\r" that is already there.
    QString t = box->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// The inverse of storedText. Setting the text fires textChanged, so callers set bLoading first to
// keep the loaded text from being written back.
void showStoredText(QPlainTextEdit* box, QString text)
{
    // The pairs must go before the lone "\r". The other way round, "a\r\nb" would become "a\n\nb"
    // and show an empty line between the two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setPlainText(text);
}

// A number text reformatted with "0.00"; a text that is no number stays as it is.
QString twoDecimals(const QString& text)
{
    // The parse result decides: "7" comes back with two decimals, while an empty text or a word
    // comes back untouched. numberBoxLeft relies on this when it runs on after its error message.
    double v = 0;
    return ym::parseNumber(text, v) ? ym::formatNumber(v, QStringLiteral("0.00")) : text;
}

QString unitsQuery()
{
    // Table order, so that a list position names the same row in every query.
    return QStringLiteral("SELECT * FROM ") + Tb_Sql(Tb_EdI) + QStringLiteral(" ORDER BY rowid");
}

// The costing card's lines in the frame, in order: each box is named after its option's key.
struct CardLine {
    // Pointers to members, because the table is static while the widgets belong to one dialog. The
    // constructor assigns through this->*label and this->*box.
    QLabel* frmFeat::*label;
    const char* labelName;
    const char* caption;
    QPlainTextEdit* frmFeat::*box;
    // A reference, not a copy: its key names the box, and the same option is handed to Opt_Get to
    // load it.
    const Option& option;
};
// The order here is the order in the frame and the tab order. The "&" marks the shortcut letter,
// which works because the constructor makes the box the label's buddy.
const CardLine kCardLines[] = {
    {&frmFeat::lblSumm100, "lblSumm100", "Строка - 'Общая &стоимость 100 блюд':", &frmFeat::summ100bl, opt::summ100bl},
    {&frmFeat::Label1, "Label1", "Строка 'Прода&жная цена 1 блюда':", &frmFeat::sale1bl, opt::sale1bl},
    {&frmFeat::Label2, "Label2", "Строка - 'В&ыход в готовом виде':", &frmFeat::out, opt::out},
    {&frmFeat::Label3, "Label3", "Строка - '&Зав. производством':", &frmFeat::ZavTit, opt::ZavTit},
    {&frmFeat::Label4, "Label4", "Строка - '&Экономист по ценам':", &frmFeat::EconTit, opt::EconTit},
    {&frmFeat::Label5, "Label5", "Строка - 'Д&иректор':", &frmFeat::DirTit, opt::DirTit},
};

// The check boxes of section "Calc", each named after its option's key, at its place in the
// two columns of options (rows from 1; row 0 of the left column holds the VAT).
struct CheckOption {
    QCheckBox* frmFeat::*box;
    // Must refer to the option object itself, since isCompositionDisplay recognises its three
    // options by address.
    const Option& option;
    const char* caption;
    int column, row, rows;
};
// The last three numbers are column, row and rows spanned. bAddStr, for example, stands in column
// 1 at row 8 and spans two rows, so the next entry of that column starts at row 10. A new entry
// needs a free cell as well as a member in the class.
const CheckOption kChecks[] = {
    {&frmFeat::bShowRUB, opt::bShowRUB, "Отображать в меню цену в формате XX р. YY к.", 0, 1, 1},
    {&frmFeat::bUseTireForPrice, opt::bUseTireForPrice, "Использовать тире в отображении цен (5-40)", 0, 2, 1},
    {&frmFeat::bShowHSMenu, opt::bShowHSMenu, "Показывать химический состав блюд", 0, 3, 1},
    {&frmFeat::bShowECOnly, opt::bShowECOnly, "Показывать только калорийность блюд", 0, 4, 1},
    {&frmFeat::bShowFullHS, opt::bShowFullHS, "Показывать в меню полный хим. состав", 0, 5, 1},
    {&frmFeat::bShowDopBB, opt::bShowDopBB, "Показывать дополнительные базы блюд", 0, 6, 1},
    {&frmFeat::bShowGroupMenu, opt::bShowGroupMenu, "Показывать группы блюд в меню", 0, 7, 1},
    {&frmFeat::bShowSumInTemplate, opt::bShowSumInTemplate, "Показывать стоимость меню в шаблоне", 0, 8, 1},
    {&frmFeat::bShowNumCardInMenu, opt::bShowNumCardInMenu, "Показывать номера карт в меню", 0, 9, 1},
    {&frmFeat::bBoldInDay, opt::bBoldInDay, "Выделять отдельные дни в свод.ведом-и", 0, 10, 1},
    {&frmFeat::bSorDateMenu, opt::bSorDateMenu, "Сортировать даты в сводных меню от меньшего к большему", 0, 11, 1},
    {&frmFeat::bShowPriceMenu, opt::bShowPriceMenu, "Показывать стоимость меню", 1, 2, 1},
    {&frmFeat::bOutInMenu, opt::bOutInMenu, "Округлять выход блюд в меню до целых", 1, 3, 1},
    {&frmFeat::bShowProdsInMenu, opt::bShowProdsInMenu, "Показывать продукты рецептур в бланке меню", 1, 4, 1},
    {&frmFeat::bShowWeekDayName, opt::bShowWeekDayName, "Показывать название дня недели в дате", 1, 5, 1},
    {&frmFeat::bShowSumECInTemplate, opt::bShowSumECInTemplate, "Показывать сумму калорийности в шабл.", 1, 6, 1},
    {&frmFeat::bHideNameMenuInTemplate, opt::bHideNameMenuInTemplate, "Скрывать название меню в шаблоне", 1, 7, 1},
    {&frmFeat::bAddStr, opt::bAddStr, "Добавлять пустые строки до названия рецептур в бланке меню", 1, 8, 2},
    {&frmFeat::bHideNullProds, opt::bHideNullProds, "Скрывать названия продуктов без цен в ведомости", 1, 10, 1},
    {&frmFeat::bLongPrice, opt::bLongPrice, "Округлять стоимость блюд до целых (за счет наценки)", 1, 11, 1},
};

// Compares addresses, not keys. It picks the boxes that are wired to compositionChanged instead of
// SaveParam, so it must name the same three as the rules there.
bool isCompositionDisplay(const Option& o)
{
    return &o == &opt::bShowHSMenu || &o == &opt::bShowECOnly || &o == &opt::bShowFullHS;
}

} // namespace

// The order matters: widgets first, then layout and tab order, then the signal connections, and
// the first fill last. The connections already exist when loadFill runs, so bLoading is what keeps
// that fill from writing.
frmFeat::frmFeat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFeat"));
    setWindowTitle(QStringLiteral("Настройки"));

    // The object name given here is more than a label: SaveParam uses it as the storage key, so
    // renaming a control that is saved that way cuts it off from its stored value.
    auto check = [this](const char* name, const QString& caption) {
        QCheckBox* c = new FeatCheck(caption, this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto lines = [this](const char* name, bool oneRow) {
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(QLatin1String(name));
        // Tab moves on to the next control instead of putting a tab character into the stored
        // text.
        e->setTabChangesFocus(true);
        if (oneRow) { // two lines shown, so a text of two lines shows whole; more scroll
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            // Two text lines, the frame on both sides and 8 pixels of slack. With a line spacing
            // of 16 and a frame of 1 this gives 32 + 2 + 8 = 42.
            e->setFixedHeight(2 * e->fontMetrics().lineSpacing() + 2 * e->frameWidth() + 8);
        }
        return e;
    };

    chkBrutto = check("chkBrutto", QStringLiteral("Использовать вместо сохранности массу б&рутто в базе продуктов"));

    fraCalc = new QGroupBox(QStringLiteral("Шаблон калькуляции"), this);
    fraCalc->setObjectName(QStringLiteral("fraCalc"));
    auto* frameLayout = new QVBoxLayout(fraCalc);
    frameLayout->setSpacing(1);
    frameLayout->setContentsMargins(8, 4, 8, 6);
    for (const CardLine& c : kCardLines) {
        QLabel* l = this->*c.label = label(c.labelName, QString::fromUtf8(c.caption));
        // Named after the option's key, so that SaveParam(e) writes to the place loadFill reads
        // from.
        QPlainTextEdit* e = this->*c.box = lines(c.option.key, true);
        l->setBuddy(e);
        frameLayout->addWidget(l);
        frameLayout->addWidget(e);
        frameLayout->addSpacing(3);
    }

    lKoef = label("lKoef", QStringLiteral("Коэффициент для цены (в калькуляционной карте)"));
    dKoefPrice = line("dKoefPrice");
    Label9 = label("Label9", QStringLiteral("Коэффициент для брутто (в калькуляционной карте)"));
    dKoefNorm = line("dKoefNorm");
    for (QLabel* l : {lKoef, Label9})
        l->setWordWrap(true);
    lKoef->setBuddy(dKoefPrice);
    Label9->setBuddy(dKoefNorm);

    cNDS = check("cNDS", QStringLiteral("Учитывать НДС в калькуляции"));
    cNDS->setToolTip(QStringLiteral("Добавлять величину НДС после калькуляции стоимости"));
    dNDS = line("dNDS");
    lPRoc = label("lPRoc", QStringLiteral("%"));
    for (const CheckOption& c : kChecks)
        this->*c.box = check(c.option.key, QString::fromUtf8(c.caption));

    lblNac = label("lblNac", QStringLiteral("Общая на&ценка"));
    GlobalNac = line("GlobalNac");
    GlobalNac->setAlignment(Qt::AlignRight);
    lblNac->setBuddy(GlobalNac);
    Label6 = label("Label6", QStringLiteral("%"));
    UpDown1 = new QWidget(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1_Up = new QToolButton(UpDown1);
    UpDown1_Up->setObjectName(QStringLiteral("UpDown1_Up"));
    UpDown1_Up->setArrowType(Qt::UpArrow);
    UpDown1_Down = new QToolButton(UpDown1);
    UpDown1_Down->setObjectName(QStringLiteral("UpDown1_Down"));
    UpDown1_Down->setArrowType(Qt::DownArrow);
    auto* spinLayout = new QVBoxLayout(UpDown1);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    // Half the height of the text box, so that the two arrows stacked without spacing come out
    // about as tall as the box beside them.
    const int half = GlobalNac->sizeHint().height() / 2;
    for (QToolButton* b : {UpDown1_Up, UpDown1_Down}) {
        b->setAutoRepeat(true);
        // Without focus of their own, the arrows do not take it from GlobalNac, so a click on them
        // does not trigger the leave handling in eventFilter.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, half);
        spinLayout->addWidget(b);
    }

    chkReCalc = check("chkReCalc", QStringLiteral("Пересчитывать стоимость на"));
    chkReCalc->setToolTip(QStringLiteral("Пересчитывать стоимость за 1 ед. в калькуляции из базовых единиц"));
    cEDI = new QComboBox(this);
    cEDI->setObjectName(QStringLiteral("cEDI"));
    // Starts disabled and empty; reCalcChanged enables and fills it when chkReCalc goes on.
    cEDI->setEnabled(false);
    // The tag holds the id of the unit to preselect. Show_EDI compares it as a number with the ids
    // of the table.
    cEDI->setProperty("Tag", QStringLiteral("0"));
    Label41 = label("Label41", QStringLiteral("Название организации"));
    tOrgName = line("tOrgName");
    Label7 = label("Label7", QStringLiteral("Название предприятия"));
    txtName_Pop = line("txtName_Pop");
    Label8 = label("Label8", QStringLiteral("Подпись к меню"));
    SignForPrice = lines("SignForPrice", false);
    SignForPrice->setFixedHeight(Twips(1005));
    Label41->setBuddy(tOrgName);
    Label7->setBuddy(txtName_Pop);
    Label8->setBuddy(SignForPrice);

    // Layout: the card lines and the right-hand column on top, the coefficients, then two
    // columns of options.
    for (QLineEdit* e : {dNDS, GlobalNac})
        e->setFixedWidth(64);
    for (QLineEdit* e : {dKoefPrice, dKoefNorm})
        e->setFixedWidth(Twips(2655));
    auto* right = new QVBoxLayout;
    auto* nacRow = new QHBoxLayout;
    nacRow->setSpacing(2);
    nacRow->addWidget(lblNac);
    nacRow->addStretch();
    nacRow->addWidget(GlobalNac);
    nacRow->addWidget(UpDown1);
    nacRow->addWidget(Label6);
    right->addSpacing(12);
    right->addLayout(nacRow);
    right->addSpacing(12);
    right->addWidget(chkReCalc);
    right->addWidget(cEDI);
    right->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{Label41, tOrgName, Label7, txtName_Pop, Label8, SignForPrice})
        right->addWidget(w);
    right->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(fraCalc, 3);
    top->addLayout(right, 2);

    auto* koef = new QGridLayout;
    koef->addWidget(lKoef, 0, 0);
    koef->addWidget(Label9, 0, 1);
    koef->addWidget(dKoefPrice, 1, 0, Qt::AlignLeft);
    koef->addWidget(dKoefNorm, 1, 1, Qt::AlignLeft);

    auto* ndsRow = new QHBoxLayout;
    ndsRow->addWidget(cNDS);
    ndsRow->addWidget(dNDS);
    ndsRow->addWidget(lPRoc);
    ndsRow->addStretch();

    auto* options = new QGridLayout;
    options->setVerticalSpacing(0);
    options->addLayout(ndsRow, 0, 0);
    // An entry that spans several rows is aligned to the top, so its box lines up with the
    // single-row entry beside its first row.
    for (const CheckOption& c : kChecks)
        options->addWidget(this->*c.box, c.row, c.column, c.rows, 1, c.rows > 1 ? Qt::AlignTop : Qt::Alignment());

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(9, 6, 9, 9);
    all->setSpacing(4);
    all->addWidget(chkBrutto);
    all->addLayout(top);
    all->addLayout(koef);
    all->addLayout(options);
    // Taken after all layouts are in place, since the size hint comes from them. The window cannot
    // be resized, so a control added later has to go in before this line.
    setFixedSize(sizeHint());

    // Tab follows the layout: top to bottom, the left column before the right.
    QList<QWidget*> order{chkBrutto};
    for (const CardLine& c : kCardLines)
        order << this->*c.box;
    order << GlobalNac << chkReCalc << cEDI << tOrgName << txtName_Pop << SignForPrice << dKoefPrice << dKoefNorm
          << cNDS << dNDS;
    // Goes through the table once for each column, so the tab order stays column by column even if
    // entries of the two columns are mixed in the table.
    for (int column : {0, 1})
        for (const CheckOption& c : kChecks)
            if (c.column == column)
                order << this->*c.box;
    // Links neighbours pairwise: A, B, C gives A to B, then B to C. Starting at 1 leaves no
    // missing predecessor for the first control.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Writing: every change of a control goes to the store at once (never while loading). A
    // handler that fails, a store that cannot be written for one, is reported; none escapes.
    const auto guarded = [this](const char* procedure, std::function<void()> body) {
        // The returned handler takes no arguments, so it fits signals with different parameters.
        // It keeps copies of the body and of the name pointer, which must therefore point to a
        // string that outlives the connection, such as a literal.
        return [this, procedure, body] { Run_Guarded(objectName(), QString::fromLatin1(procedure), body); };
    };
    for (const CheckOption& o : kChecks) {
        // The three composition displays exclude one another and need the rule in
        // compositionChanged; the other boxes are simply saved.
        QCheckBox* c = this->*o.box;
        if (isCompositionDisplay(o.option))
            connect(c, &QCheckBox::stateChanged, this, guarded("compositionChanged", [this, c] { compositionChanged(c); }));
        else
            connect(c, &QCheckBox::stateChanged, this, guarded("SaveParam", [this, c] { SaveParam(c); }));
    }
    for (const CardLine& c : kCardLines)
        connect(this->*c.box, &QPlainTextEdit::textChanged, this,
                guarded("SaveParam", [this, e = this->*c.box] { SaveParam(e); }));
    connect(SignForPrice, &QPlainTextEdit::textChanged, this, guarded("SaveParam", [this] { SaveParam(SignForPrice); }));
    for (QLineEdit* e : {dKoefPrice, dKoefNorm, dNDS, GlobalNac})
        connect(e, &QLineEdit::textChanged, this, guarded("SaveParam", [this, e] { SaveParam(e); }));
    // The stored flag is the opposite of the tick: ticking stores "False", clearing stores "True".
    // A greyed state is not written, since the flag has no third value.
    connect(chkBrutto, &QCheckBox::stateChanged, this, guarded("chkBrutto_Click", [this] {
                if (bLoading || chkBrutto->checkState() == Qt::PartiallyChecked)
                    return;
                Opt_Save(opt::boolProcUseInBase, chkBrutto->isChecked() ? QStringLiteral("False") : QStringLiteral("True"));
            }));
    connect(tOrgName, &QLineEdit::textChanged, this, guarded("tOrgName_Change", [this] {
                if (!bLoading)
                    Opt_Save(opt::Name_Org, tOrgName->text());
            }));
    connect(txtName_Pop, &QLineEdit::textChanged, this, guarded("txtName_Pop_Change", [this] {
                if (!bLoading)
                    Opt_Save(opt::Name_Pop, txtName_Pop->text());
            }));
    // Enabling the rate box also runs while loading, so that it follows the loaded state; only the
    // write is held back.
    connect(cNDS, &QCheckBox::stateChanged, this, guarded("cNDS_Click", [this] {
                dNDS->setEnabled(cNDS->isChecked());
                lPRoc->setEnabled(cNDS->isChecked());
                if (!bLoading)
                    Opt_Save(opt::bNDS, cNDS->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            }));
    connect(chkReCalc, &QCheckBox::stateChanged, this, guarded("chkReCalc_Click", [this] { reCalcChanged(); }));
    // activated comes from a choice by the user, not from setCurrentIndex in Show_EDI. It needs
    // its own wrapper because the handler wants the index, which guarded would drop.
    connect(cEDI, &QComboBox::activated, this, [this](int index) {
        Run_Guarded(objectName(), QStringLiteral("cEDI_Click"), [&] { ediChosen(index); });
    });
    connect(UpDown1_Up, &QToolButton::clicked, this, guarded("UpDown1_UpClick", [this] { spin(1); }));
    connect(UpDown1_Down, &QToolButton::clicked, this, guarded("UpDown1_DownClick", [this] { spin(-1); }));

    // Goes with the filter installed below: the validator lets an unfinished factor stand while
    // the user types, and eventFilter deals with it when the box is left.
    dKoefPrice->setValidator(new FactorValidator(dKoefPrice));
    ym::entry::selectAllOnFocus(dKoefPrice);
    dKoefPrice->installEventFilter(this);
    for (QLineEdit* e : {dNDS, GlobalNac}) {
        e->setValidator(new NumberValidator(e));
        ym::entry::numKeysOnly(e, false);
        ym::entry::selectAllOnFocus(e);
        e->installEventFilter(this);
    }

    loadFill();
}

// Fills the texts, the mark-up and the VAT rate. It runs from the constructor, so later changes of
// these values in the store do not reach an open dialog by this way.
void frmFeat::loadFill()
{
    bLoading = true;
    // Mirrors the inverted write of the click handler. Any text other than exactly "True", an
    // empty one included, shows as ticked.
    chkBrutto->setChecked(Opt_Get(opt::boolProcUseInBase) != QLatin1String("True"));
    for (const CardLine& c : kCardLines)
        showStoredText(this->*c.box, Opt_Get(c.option));
    showStoredText(SignForPrice, Opt_Get(opt::SignForPrice));
    try {
        GlobalNac->setText(ym::formatNumber(Get_GlobalNac(), QStringLiteral("0.00")));
    } catch (const ym::VbError&) {
        // a stored text that is no number is shown as it is
        GlobalNac->setText(Opt_Get(opt::GlobalNac));
    }
    dNDS->setText(twoDecimals(Opt_Get(opt::dNDS)));
    tOrgName->setText(Opt_Get(opt::Name_Org));
    txtName_Pop->setText(Opt_Get(opt::Name_Pop));
    bLoading = false;
}

// Safe to repeat, as it reads the store afresh on each call. A stored value that cannot be shown
// leaves its control as it was.
void frmFeat::Form_Activate()
{
    bLoading = true;
    // If this changes the box, reCalcChanged runs from inside the call; when the box goes on, it
    // fills the unit list while bLoading is set.
    setCheckValue(chkReCalc, Opt_Get(opt::bReCalcPrice));
    if (setCheckValue(cNDS, Opt_Get(opt::bNDS))) {
        // Set here explicitly because stateChanged does not fire when the state stays the same, as
        // with a new, cleared box and a stored "0". A greyed box counts as checked, so a stored
        // "2" leaves the rate enabled.
        dNDS->setEnabled(cNDS->isChecked());
        lPRoc->setEnabled(cNDS->isChecked());
    }
    const QPair<QLineEdit*, const Option*> koefs[] = {{dKoefNorm, &opt::dKoefNorm}, {dKoefPrice, &opt::dKoefPrice}};
    for (const auto& [box, option] : koefs) {
        try {
            // The box shows a whole number even if the store holds a fraction. With bLoading set
            // the rounded text is not written back.
            box->setText(QString::number(ym::cint(Opt_Get(*option))));
        } catch (const ym::VbError&) {
        }
    }
    // Two composition displays stored as "1" meet the rule during this loop. bShowHSMenu is set
    // first, then bShowECOnly; the latter wins, and the former is cleared and stored as "0" after
    // a warning.
    for (const CheckOption& c : kChecks)
        setCheckValue(this->*c.box, Opt_Get(c.option));
    bLoading = false;
}

// Picks the text by control type and stores it under the object name. A control of another type is
// ignored.
void frmFeat::SaveParam(QWidget* control)
{
    if (bLoading)
        return;
    QString value;
    if (auto* c = qobject_cast<QCheckBox*>(control))
        value = checkValue(c);
    else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // A line edit without a validator counts as acceptable, so this test concerns the boxes
        // that have one.
        if (!e->hasAcceptableInput())
            return; // a factor on its way, or one refused
        value = e->text();
    }
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        value = storedText(p);
    else
        return;
    Reg_Save(Sec_Calc, control->objectName(), value);
}

// Runs for the three boxes chosen by isCompositionDisplay. Ticking one while another is on warns
// the user, clears the other two and stores all three values.
void frmFeat::compositionChanged(QCheckBox* box)
{
    // Clearing the other boxes below fires their stateChanged and leads back here. Returning at
    // once prevents a second warning and a second round of writes.
    if (m_ruleRunning)
        return;
    struct Rule {
        QCheckBox* box;
        const char* warning;
        QCheckBox* first;
        QCheckBox* second;
    };
    const Rule rules[] = {
        {bShowECOnly, "В режиме отображения калорийности химический состав не показывается!", bShowFullHS,
         bShowHSMenu},
        {bShowFullHS, "В этом случае остальные режимы отображения химического состава недоступны!", bShowECOnly,
         bShowHSMenu},
        {bShowHSMenu, "В этом режиме только калорийность не показывается!", bShowFullHS, bShowECOnly},
    };
    // Stays null for a box without an entry above and is used unchecked below, so a new
    // composition box needs its rule as well as its connection.
    const Rule* rule = nullptr;
    for (const Rule& r : rules)
        if (r.box == box)
            rule = &r;
    // Clearing a box, or ticking it while the other two are off, breaks no rule and takes the
    // ordinary way, which writes nothing while loading.
    if (!box->isChecked() || !(rule->first->isChecked() || rule->second->isChecked())) {
        SaveParam(box);
        return;
    }
    // At most one composition display: this rule writes even while the dialog fills itself.
    m_ruleRunning = true;
    ym::ui::MsgBox(QString::fromUtf8(rule->warning), ym::ui::vbExclamation | ym::ui::vbOKOnly, ym::ui::appTitle());
    for (QCheckBox* other : {rule->first, rule->second}) {
        // The handler this fires returns because of m_ruleRunning, so the "0" has to be written
        // here directly.
        other->setCheckState(Qt::Unchecked);
        Reg_Save(Sec_Calc, other->objectName(), QStringLiteral("0"));
    }
    Reg_Save(Sec_Calc, box->objectName(), QStringLiteral("1"));
    m_ruleRunning = false;
    box->setFocus();
}

// Enables and fills the unit list. Switching off only disables it: the items stay, and the stored
// unit is left alone.
void frmFeat::reCalcChanged()
{
    const bool on = chkReCalc->isChecked();
    if (!bLoading)
        Opt_Save(opt::bReCalcPrice, on ? QStringLiteral("1") : QStringLiteral("0"));
    cEDI->setEnabled(on);
    if (on) {
        // Must precede Show_EDI, which reads the tag to find the item to preselect.
        cEDI->setProperty("Tag", Opt_Get(opt::lCodeReCalc));
        Show_EDI(cEDI, true);
    }
}

void frmFeat::Show_EDI(QComboBox* cTarget, bool bTestDef)
{
    // Remembered instead of assumed false, because Form_Activate can get here in the middle of its
    // own fill. Clearing the flag at the end would let the rest of that fill write to the store.
    const bool was = bLoading;
    try {
        Base_Select(QStringLiteral("1"));
        Rec_Open(unitsQuery());
        Rec_MoveFirst();
        bLoading = true; // filling and preselecting write nothing
        cTarget->clear();
        // -1 means no selection in a combo box, and it stays so if no id matches.
        int chosen = -1;
        const qint32 n = Rec_Count();
        for (qint32 i = 0; i < n; ++i) {
            // One item per row, in query order, without skipping any. ediChosen relies on this to
            // get from a list index back to a row.
            cTarget->addItem(Fld(QStringLiteral("Pref")).text());
            if (bTestDef) {
                try {
                    // Both sides are converted to numbers, so a tag held as text can match an id
                    // of another type.
                    if (ym::clng(cTarget->property("Tag")) == ym::clng(Fld(QStringLiteral("ID")).value()))
                        chosen = cTarget->count() - 1;
                } catch (const ym::VbError&) {
                    // a tag or an id that is no number selects nothing
                }
            }
            Rec_MoveNext();
        }
        // The list shows no unit unless the stored one is found.
        cTarget->setCurrentIndex(chosen);
    } catch (const ym::VbError&) {
        // the connection layer has reported it
    }
    // Reached after a reported database error too, so a failed fill does not leave the dialog
    // stuck in loading mode.
    bLoading = was;
}

// The items hold only the unit's text, so the id is looked up by running the same query again and
// going to the chosen row.
void frmFeat::ediChosen(int index)
{
    if (bLoading || index < 0)
        return;
    try {
        Base_Select(QStringLiteral("1"));
        Rec_Open(unitsQuery());
        const qint32 n = Rec_Count();
        if (n == 0)
            return;
        // The list position is trusted only while the table has as many rows as the list has
        // items. Otherwise the choice is not saved: the user sees both counts, and the list is
        // filled anew.
        if (n == cEDI->count()) {
            Rec_Move(index + 1, 1);
            Opt_Save(opt::lCodeReCalc, Fld(QStringLiteral("ID")).value());
            return;
        }
        Err_Message(QStringLiteral("База ед. измерений была модифицирована!\rПовторите действие\r") +
                        QString::number(n) + QLatin1Char('-') + QString::number(cEDI->count()),
                    QString(), QString(), 0);
        // Read from the store again, so the refilled list shows the unit saved last and not the
        // choice that was just dropped.
        cEDI->setProperty("Tag", Opt_Get(opt::lCodeReCalc));
        Show_EDI(cEDI, true);
    } catch (const ym::VbError&) {
        // the connection layer has reported it
    }
}

// Tidies a number box when the focus leaves it. mustBeNumber is true for dNDS alone, so an empty
// GlobalNac passes without a message.
void frmFeat::numberBoxLeft(QLineEdit* box, bool mustBeNumber)
{
    double v = 0;
    if (mustBeNumber && !ym::parseNumber(box->text(), v)) {
        Err_Message(QStringLiteral("Укажите числовое значение!"), QString(), QString(), 0);
        // The focus change is still under way here, so the return to the box waits for the event
        // loop. With the box as context object the call is dropped if the box is gone by then.
        QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    }
    const QString formatted = twoDecimals(box->text());
    if (formatted != box->text())
        box->setText(formatted); // written through the change handler
}

// Steps the mark-up by delta within 0 to 999. An empty box counts as 0, so up gives 1 and down
// stays at 0; at 999 a further step up changes nothing.
void frmFeat::spin(int delta)
{
    double v = 0;
    if (!ym::parseNumber(GlobalNac->text(), v))
        v = 0;
    v = std::clamp(v + delta, 0.0, 999.0);
    const QString before = GlobalNac->text();
    GlobalNac->setText(ym::formatNumber(v, QStringLiteral("0.00")));
    GlobalNac->setFocus(Qt::OtherFocusReason);
    GlobalNac->selectAll();
    // An unchanged text fires no textChanged, so the value is saved by hand. This happens at the
    // limits, for example 0.00 stepped down.
    if (GlobalNac->text() == before)
        SaveParam(GlobalNac);
}

// Catches the focus leaving three of the number boxes. The event is always passed on to the base
// class, so the line edit still handles it itself.
bool frmFeat::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == dNDS || box == GlobalNac || box == dKoefPrice)) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the box for another control of this dialog; not another window, a child
            // window of the frame or a popup taking the focus.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // By the time FocusOut arrives this is already the widget that gets the focus. Null,
            // when nothing gets it, counts as leaving too.
            const QWidget* next = QApplication::focusWidget();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason && (!next || isAncestorOf(next)))
                Run_Guarded(objectName(), box->objectName() + QStringLiteral("_LostFocus"), [&] {
                    if (box == dKoefPrice)
                        factorBoxLeft();
                    else
                        numberBoxLeft(box, box == dNDS);
                });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Acts on what FactorValidator let through as unfinished, such as "" or "0". SaveParam did not
// store it, so the store still holds an earlier factor.
void frmFeat::factorBoxLeft()
{
    if (dKoefPrice->hasAcceptableInput())
        return;
    // What was left unfinished goes back to the factor in the store.
    Err_Message(QStringLiteral("Укажите число, не равное нулю!"), QString(), QString(), 0);
    // The text put back comes from the store, so its textChanged must not write it there again.
    bLoading = true;
    try {
        dKoefPrice->setText(QString::number(ym::cint(Opt_Get(opt::dKoefPrice))));
    } catch (const ym::VbError&) {
        // A stored text that does not convert is replaced by 1, which leaves prices and norms as
        // they are. It is shown, not saved.
        dKoefPrice->setText(QStringLiteral("1"));
    }
    bLoading = false;
}

// The event comes both when the window gains and when it loses activation; isActiveWindow() picks
// the gain. As a child of a frame window the dialog skips this, and Form_Activate has to be
// invoked from elsewhere.
void frmFeat::changeEvent(QEvent* event)
{
    // Shown as a window of its own (not a child of the frame): its activation refills.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        Form_Activate();
    QWidget::changeEvent(event);
}

void frmFeat::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The position is set on the first show alone, so hiding and showing the dialog again keeps
    // the place the user moved it to.
    if (!m_placed) {
        m_placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->move(Twips(45), Twips(330));
    }
}
