/*
 * Builds the settings window, fills it from the stored settings and writes a changed control back
 * at once, so there is no save step. The constructor creates and connects the controls, then
 * loadFill loads the texts, mark-up, VAT rate and names; Form_Activate loads the coefficients and
 * the remaining check boxes on activation. For most controls the object name doubles as the key in
 * the store. The bLoading flag, shared by the loaders and the change handlers, keeps filling from
 * being taken for editing. The unit list comes from a database table and is filled when
 * recalculation is switched on.
 */
#include "core/frmfeat.h"

#include "core/dbconn.h"
#include "core/entry.h"
#include "core/errbox.h"
#include "core/globals.h"
#include "core/mdimain.h"
#include "core/prices.h"
#include "core/registry.h"
#include "platform/ui/dialogs.h"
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
    // A greyed box goes to ticked on the first click and to cleared on the second (stored 2, then
    // 1, then 0). Without this override a tristate QCheckBox would cycle back through grey.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// The mark-up and VAT boxes hold a number or nothing; a paste or key that would make them hold
// anything else is refused.
class NumberValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Answers Acceptable or Invalid and not Intermediate, so QLineEdit rejects the edit that
    // breaks the number and keeps the earlier text.
    State validate(QString& input, int&) const override
    {
        // An empty box has to pass, or the user could not delete the last digit before typing a
        // new number.
        if (input.isEmpty())
            return Acceptable;
        // The character test comes first; a text made only of permitted characters can still fail
        // as a whole, which parseNumber decides below.
        for (const QChar c : input)
            if (!KeyAscii_Num_Check(c.unicode(), false))
                return Invalid;
        double v = 0;
        return ym::parseNumber(input, v) ? Acceptable : Invalid;
    }
};

// The stored digits differ from Qt's own enum, where PartiallyChecked is 1 and Checked is 2, so
// the state must be mapped and not cast: a cast would swap ticked and greyed.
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
    int v = 0;
    // A text that cint cannot convert raises VbError and is treated like an out-of-range number:
    // the box keeps its state and the caller gets false.
    try {
        v = ym::cint(stored);
    } catch (const ym::VbError&) {
        return false;
    }
    if (v < 0 || v > 2)
        return false;
    if (v == 2)
        box->setTristate(true);
    box->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    return true;
}

// The old multi-line boxes kept "\r\n" line breaks; the store keeps them so.
QString storedText(const QPlainTextEdit* box)
{
    // toPlainText separates lines with a bare "\n", so "a\nb" is stored as "a\r\nb";
    // showStoredText does the reverse.
    QString t = box->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void showStoredText(QPlainTextEdit* box, QString text)
{
    // The pair must be replaced before the single "\r". In the other order "a\r\nb" would turn
    // into "a\n\nb" and gain an empty line at each load.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setPlainText(text);
}

// A number text reformatted with "0.00"; a text that is no number stays as it is.
QString twoDecimals(const QString& text)
{
    double v = 0;
    return ym::parseNumber(text, v) ? ym::formatNumber(v, QStringLiteral("0.00")) : text;
}

// Shared by Show_EDI, which fills the list, and ediChosen, which turns a list index back into a
// row; both must use this same query for the positions to agree.
QString unitsQuery()
{
    // Table order, so that a list position names the same row in every query.
    return QStringLiteral("SELECT * FROM ") + ym::db::quoteIdentifier(Tb_EdI) + QStringLiteral(" ORDER BY rowid");
}

} // namespace

// Works in a fixed order: create the controls, lay them out, freeze the size, connect the handlers
// and load the values last. The handlers are therefore live during loadFill and rely on bLoading
// to stay quiet.
frmFeat::frmFeat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFeat"));
    setWindowTitle(QStringLiteral("Настройки"));

    // The object name given here is also the store key that SaveParam writes and Form_Activate
    // reads, so renaming a control cuts it off from its saved value.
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
        // Tab moves on to the next control; by default QPlainTextEdit would insert a tab character
        // into the stored text.
        e->setTabChangesFocus(true);
        if (oneRow) { // one row visible, the rest through the scroll bar
            e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            e->setFixedHeight(e->fontMetrics().lineSpacing() + 2 * e->frameWidth() + 6);
        }
        return e;
    };

    chkBrutto = check("chkBrutto", QStringLiteral("Использовать вместо сохранности массу &брутто в базе продуктов"));

    fraCalc = new QGroupBox(QStringLiteral("Шаблон калькуляции"), this);
    fraCalc->setObjectName(QStringLiteral("fraCalc"));
    lblSumm100 = label("lblSumm100", QStringLiteral("Строка - '&Общая стоимость 100 блюд':"));
    summ100bl = lines("summ100bl", true);
    Label1 = label("Label1", QStringLiteral("Строка '&Продажная цена 1 блюда':"));
    sale1bl = lines("sale1bl", true);
    Label2 = label("Label2", QStringLiteral("Строка - 'В&ыход в готовом виде':"));
    out = lines("out", true);
    Label3 = label("Label3", QStringLiteral("Строка - '&Зав. производством':"));
    ZavTit = lines("ZavTit", true);
    Label4 = label("Label4", QStringLiteral("Строка - '&Экономист по ценам':"));
    EconTit = lines("EconTit", true);
    Label5 = label("Label5", QStringLiteral("Строка - '&Директор':"));
    DirTit = lines("DirTit", true);
    auto* frameLayout = new QVBoxLayout(fraCalc);
    frameLayout->setSpacing(1);
    frameLayout->setContentsMargins(8, 4, 8, 6);
    const QList<QPair<QLabel*, QPlainTextEdit*>> cardLines = {
        {lblSumm100, summ100bl}, {Label1, sale1bl}, {Label2, out},
        {Label3, ZavTit},        {Label4, EconTit}, {Label5, DirTit}};
    for (const auto& [l, e] : cardLines) {
        // The buddy makes the "&" in the caption work as a shortcut that moves the focus to the
        // box; a QLabel without one shows the ampersand as text.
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
    bShowRUB = check("bShowRUB", QStringLiteral("Отображать в меню цену в формате XX р. YY к."));
    bUseTireForPrice = check("bUseTireForPrice", QStringLiteral("Использовать тире в отображении цен (5-40)"));
    bShowHSMenu = check("bShowHSMenu", QStringLiteral("Показывать химический состав блюд"));
    bShowECOnly = check("bShowECOnly", QStringLiteral("Показывать только калорийность блюд"));
    bShowFullHS = check("bShowFullHS", QStringLiteral("Показывать в меню полный хим. состав"));
    bShowDopBB = check("bShowDopBB", QStringLiteral("Показывать дополнительные базы блюд"));
    bShowGroupMenu = check("bShowGroupMenu", QStringLiteral("Показывать группы блюд в меню"));
    bShowSumInTemplate = check("bShowSumInTemplate", QStringLiteral("Показывать стоимость меню в шаблоне"));
    bShowNumCardInMenu = check("bShowNumCardInMenu", QStringLiteral("Показывать номера карт в меню"));
    bBoldInDay = check("bBoldInDay", QStringLiteral("Выделять отдельные дни в свод.ведом-и"));
    bSorDateMenu = check("bSorDateMenu", QStringLiteral("Сортировать даты в сводных меню от меньшего к большему"));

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
    // Each arrow gets half the height of the edit box, so the pair stands about as tall as the
    // box: a hint of 22 gives two buttons of 11.
    const int half = GlobalNac->sizeHint().height() / 2;
    for (QToolButton* b : {UpDown1_Up, UpDown1_Down}) {
        b->setAutoRepeat(true);
        // A click on an arrow leaves the focus where it is, so the button itself does not trigger
        // the focus-out check in eventFilter; spin then moves the focus to the mark-up box.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, half);
        spinLayout->addWidget(b);
    }

    chkReCalc = check("chkReCalc", QStringLiteral("Пересчитывать стоимость на"));
    chkReCalc->setToolTip(QStringLiteral("Пересчитывать стоимость за 1 ед. в калькуляции из базовых единиц"));
    cEDI = new QComboBox(this);
    cEDI->setObjectName(QStringLiteral("cEDI"));
    // Stays disabled until reCalcChanged sees the recalculation box ticked, which is also when the
    // list gets its items.
    cEDI->setEnabled(false);
    // The property carries the stored code of the chosen unit, which Show_EDI compares with the ID
    // of each row; it is not a list position.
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

    bShowPriceMenu = check("bShowPriceMenu", QStringLiteral("Показывать стоимость меню"));
    bOutInMenu = check("bOutInMenu", QStringLiteral("Округлять выход блюд в меню до целых"));
    bShowProdsInMenu = check("bShowProdsInMenu", QStringLiteral("Показывать продукты рецептур в бланке меню"));
    bShowWeekDayName = check("bShowWeekDayName", QStringLiteral("Показывать название дня недели  в дате"));
    bShowSumECInTemplate = check("bShowSumECInTemplate", QStringLiteral("Показывать сумму калорийности в шабл."));
    bHideNameMenuInTemplate = check("bHideNameMenuInTemplate", QStringLiteral("Скрывать название меню в шаблоне"));
    bAddStr = check("bAddStr", QStringLiteral("Добавлять пустые строки до названия рецептур в бланке меню"));
    bHideNullProds = check("bHideNullProds", QStringLiteral("Скрывать название продукты без цен в ведомости"));
    bLongPrice = check("bLongPrice", QStringLiteral("Округлять стоимость блюд до целых (за счет наценки)"));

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
    const QList<QCheckBox*> leftChecks = {bShowRUB,    bUseTireForPrice, bShowHSMenu,        bShowECOnly,
                                          bShowFullHS, bShowDopBB,       bShowGroupMenu,     bShowSumInTemplate,
                                          bShowNumCardInMenu, bBoldInDay, bSorDateMenu};
    // Row 0 holds the VAT line, so the eleven boxes take rows 1 to 11.
    for (int i = 0; i < leftChecks.size(); ++i)
        options->addWidget(leftChecks[i], i + 1, 0);
    const QList<QCheckBox*> rightChecks = {bShowPriceMenu, bOutInMenu, bShowProdsInMenu, bShowWeekDayName,
                                           bShowSumECInTemplate, bHideNameMenuInTemplate};
    // This column starts one row lower: six boxes take rows 2 to 7, bAddStr spans 8 and 9, and the
    // last two sit in 10 and 11, level with the end of the left column. A box added here must
    // shift those fixed rows.
    for (int i = 0; i < rightChecks.size(); ++i)
        options->addWidget(rightChecks[i], i + 2, 1);
    options->addWidget(bAddStr, 8, 1, 2, 1, Qt::AlignTop);
    options->addWidget(bHideNullProds, 10, 1);
    options->addWidget(bLongPrice, 11, 1);

    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(9, 6, 9, 9);
    all->setSpacing(4);
    all->addWidget(chkBrutto);
    all->addLayout(top);
    all->addLayout(koef);
    all->addLayout(options);
    // Must follow the complete layout, since the size hint is taken once and the window cannot be
    // resized afterwards.
    setFixedSize(sizeHint());

    // Writing: every change of a control goes to the store at once (never while loading).
    for (QCheckBox* c : leftChecks + rightChecks + QList<QCheckBox*>{bAddStr, bHideNullProds, bLongPrice}) {
        // These three exclude one another, so they go through compositionChanged, which calls
        // SaveParam itself when there is no conflict.
        if (c == bShowHSMenu || c == bShowECOnly || c == bShowFullHS)
            connect(c, &QCheckBox::stateChanged, this, [this, c] { compositionChanged(c); });
        else
            connect(c, &QCheckBox::stateChanged, this, [this, c] { SaveParam(c); });
    }
    for (QPlainTextEdit* e : {summ100bl, sale1bl, out, ZavTit, EconTit, DirTit, SignForPrice})
        connect(e, &QPlainTextEdit::textChanged, this, [this, e] { SaveParam(e); });
    for (QLineEdit* e : {dKoefPrice, dKoefNorm, dNDS, GlobalNac})
        connect(e, &QLineEdit::textChanged, this, [this, e] { SaveParam(e); });
    connect(chkBrutto, &QCheckBox::stateChanged, this, [this] {
        if (bLoading || chkBrutto->checkState() == Qt::PartiallyChecked)
            return;
        // The stored meaning is the reverse of the tick: a ticked box writes "False" and a cleared
        // one "True". loadFill undoes the reversal.
        Reg_Save(Sec_Calc, QStringLiteral("boolProcUseInBase"),
                 chkBrutto->isChecked() ? QStringLiteral("False") : QStringLiteral("True"));
    });
    // The two name boxes are stored in Sec_User under keys that differ from their object names, so
    // SaveParam cannot serve them.
    connect(tOrgName, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!bLoading)
            Reg_Save(Sec_User, QStringLiteral("Name_Org"), t);
    });
    connect(txtName_Pop, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!bLoading)
            Reg_Save(Sec_User, QStringLiteral("Name_Pop"), t);
    });
    connect(cNDS, &QCheckBox::stateChanged, this, [this] {
        // Enabling follows the box even while loading; only the write below waits for bLoading to
        // be off. A greyed box also counts as checked in Qt and enables the rate.
        dNDS->setEnabled(cNDS->isChecked());
        lPRoc->setEnabled(cNDS->isChecked());
        if (!bLoading)
            Reg_Save(Sec_Calc, QStringLiteral("bNDS"), cNDS->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(chkReCalc, &QCheckBox::stateChanged, this, &frmFeat::reCalcChanged);
    // The activated signal comes only from a choice by the user, so clearing, filling and
    // preselecting in Show_EDI do not reach ediChosen through it.
    connect(cEDI, &QComboBox::activated, this, &frmFeat::ediChosen);
    connect(UpDown1_Up, &QToolButton::clicked, this, [this] { spin(1); });
    connect(UpDown1_Down, &QToolButton::clicked, this, [this] { spin(-1); });

    for (QLineEdit* e : {dNDS, GlobalNac}) {
        e->setValidator(new NumberValidator(e));
        ym::entry::numKeysOnly(e, false);
        ym::entry::selectAllOnFocus(e);
        // The focus-out event goes to the edit box and not to the form, so the form has to watch
        // these two boxes to run numberBoxLeft.
        e->installEventFilter(this);
    }

    loadFill();
}

// Loads the values that Form_Activate does not refresh. A default shown for a missing setting is
// not written to the store, as bLoading is on; it gets there only once the box changes.
void frmFeat::loadFill()
{
    bLoading = true;
    // Only the exact text "True", which is also the default, leaves the box clear; another stored
    // text ticks it.
    chkBrutto->setChecked(Reg_Get(Sec_Calc, QStringLiteral("boolProcUseInBase"), QStringLiteral("True")) !=
                          QLatin1String("True"));
    const QList<QPair<QPlainTextEdit*, QString>> texts = {
        {summ100bl, QStringLiteral("Общая стоимость сырьевого набора на 100 блюд")},
        {DirTit, QStringLiteral("УТВЕРЖДАЮ: Директор")},
        {EconTit, QStringLiteral("Экономист по ценам")},
        {ZavTit, QStringLiteral("Зав. производством")},
        {sale1bl, QStringLiteral("Продажная цена одного блюда")},
        {out, QStringLiteral("Выход в готовом виде")},
        {SignForPrice, QString()}};
    for (const auto& [box, def] : texts)
        showStoredText(box, Reg_Get(Sec_Calc, box->objectName(), def));
    try {
        GlobalNac->setText(ym::formatNumber(Get_GlobalNac(), QStringLiteral("0.00")));
    } catch (const ym::VbError&) {
        // a stored text that is no number is shown as it is
        GlobalNac->setText(Reg_Get(Sec_Calc, QStringLiteral("GlobalNac")));
    }
    dNDS->setText(twoDecimals(Reg_Get(Sec_Calc, QStringLiteral("dNDS"), QStringLiteral("18"))));
    tOrgName->setText(Reg_Get(Sec_User, QStringLiteral("Name_Org")));
    txtName_Pop->setText(Reg_Get(Sec_User, QStringLiteral("Name_Pop")));
    bLoading = false;
}

// Reads the settings again at each activation, so changes made to the store in the meantime show
// up. Values that cannot be converted leave their control as it was.
void frmFeat::Form_Activate()
{
    bLoading = true;
    // A changed state runs reCalcChanged and through it Show_EDI, which puts bLoading back to the
    // value it found; if it cleared the flag instead, the rest of this method would write to the
    // store.
    setCheckValue(chkReCalc, Reg_Get(Sec_Calc, QStringLiteral("bReCalcPrice"), QStringLiteral("0")));
    // The enabling is repeated here because stateChanged is not emitted when the stored value
    // equals the state already shown, as with a first load of "0".
    if (setCheckValue(cNDS, Reg_Get(Sec_Calc, QStringLiteral("bNDS"), QStringLiteral("0")))) {
        dNDS->setEnabled(cNDS->isChecked());
        lPRoc->setEnabled(cNDS->isChecked());
    }
    for (QLineEdit* koef : {dKoefNorm, dKoefPrice}) {
        try {
            koef->setText(QString::number(ym::cint(Reg_Get(Sec_Calc, koef->objectName(), QStringLiteral("1")))));
        } catch (const ym::VbError&) {
        }
    }
    // The second item is the value used when nothing is stored. Order matters for the composition
    // boxes: on a new form with both bShowECOnly and bShowHSMenu stored as "1", the second one to
    // be ticked triggers the rule in compositionChanged and clears the first.
    const QList<QPair<QCheckBox*, const char*>> checks = {
        {bShowRUB, "0"},         {bShowGroupMenu, "1"},     {bShowPriceMenu, "0"},       {bOutInMenu, "0"},
        {bSorDateMenu, "0"},     {bHideNullProds, "0"},     {bShowProdsInMenu, "0"},     {bLongPrice, "0"},
        {bUseTireForPrice, "0"}, {bAddStr, "0"},            {bShowDopBB, "1"},           {bShowECOnly, "0"},
        {bShowHSMenu, "0"},      {bShowFullHS, "0"},        {bShowSumECInTemplate, "0"}, {bShowSumInTemplate, "0"},
        {bShowWeekDayName, "0"}, {bShowNumCardInMenu, "0"}, {bHideNameMenuInTemplate, "0"}, {bBoldInDay, "0"}};
    for (const auto& [box, def] : checks)
        setCheckValue(box, Reg_Get(Sec_Calc, box->objectName(), QLatin1String(def)));
    bLoading = false;
}

// Stores the control's present value in Sec_Calc under its object name. The control must be a
// check box, a line edit or a plain text edit; another kind is ignored.
void frmFeat::SaveParam(QWidget* control)
{
    if (bLoading)
        return;
    QString value;
    if (auto* c = qobject_cast<QCheckBox*>(control))
        value = checkValue(c);
    else if (auto* e = qobject_cast<QLineEdit*>(control))
        value = e->text();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        value = storedText(p);
    else
        return;
    Reg_Save(Sec_Calc, control->objectName(), value);
}

// Keeps at most one of the three composition boxes on. Ticking bShowFullHS while bShowECOnly is on
// shows the warning, then clears and stores "0" for the other two and stores "1" for bShowFullHS.
// The box passed in must have a row in the rules table, because the matching row is used without a
// null test; a further box connected here needs its own row.
void frmFeat::compositionChanged(QCheckBox* box)
{
    // Clearing the other boxes below emits stateChanged and comes back into this method; the flag
    // ends those nested calls at once.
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
    const Rule* rule = nullptr;
    for (const Rule& r : rules)
        if (r.box == box)
            rule = &r;
    // Switching a box off, or on while the other two are off, is no conflict and is saved the
    // ordinary way. isChecked is also true for a greyed box.
    if (!box->isChecked() || !(rule->first->isChecked() || rule->second->isChecked())) {
        SaveParam(box);
        return;
    }
    // At most one composition display: this rule writes even while the dialog fills itself.
    m_ruleRunning = true;
    ym::ui::MsgBox(QString::fromUtf8(rule->warning), ym::ui::vbExclamation | ym::ui::vbOKOnly, ym::ui::appTitle());
    // Reg_Save is called directly because SaveParam does nothing while bLoading is set, and the
    // store would then keep two displays switched on.
    for (QCheckBox* other : {rule->first, rule->second}) {
        other->setCheckState(Qt::Unchecked);
        Reg_Save(Sec_Calc, other->objectName(), QStringLiteral("0"));
    }
    Reg_Save(Sec_Calc, box->objectName(), QStringLiteral("1"));
    m_ruleRunning = false;
    box->setFocus();
}

// Runs on user clicks and while Form_Activate loads; the list is enabled and filled in both cases,
// but only a click is saved. Switching off disables the list and keeps its items.
void frmFeat::reCalcChanged()
{
    const bool on = chkReCalc->isChecked();
    if (!bLoading)
        Reg_Save(Sec_Calc, QStringLiteral("bReCalcPrice"), on ? QStringLiteral("1") : QStringLiteral("0"));
    cEDI->setEnabled(on);
    if (on) {
        // Read afresh from the store at each switch-on, because ediChosen saves a new code without
        // updating the property. Must come before Show_EDI, which preselects by it.
        cEDI->setProperty("Tag", Reg_Get(Sec_Calc, QStringLiteral("lCodeReCalc"), QStringLiteral("0")));
        Show_EDI(cEDI, true);
    }
}

// Fills the list with the units' Pref texts in table order and, when bTestDef is set, selects the
// row whose ID equals the Tag property. A database failure does not reach the caller.
void frmFeat::Show_EDI(QComboBox* cTarget, bool bTestDef)
{
    // Saved and put back at the end, after a failure too, since the call may come from within a
    // load that still needs the flag set.
    const bool was = bLoading;
    try {
        Base_Select(QStringLiteral("1"));
        Rec_Open(unitsQuery());
        Rec_MoveFirst();
        bLoading = true; // filling and preselecting write nothing
        // The list is emptied only after the query has opened, so a failure up to that point
        // leaves the old items in place.
        cTarget->clear();
        // A QComboBox makes the first item added to an empty list current by itself; the index -1
        // set after the loop takes that selection off again.
        int chosen = -1;
        const qint32 n = Rec_Count();
        for (qint32 i = 0; i < n; ++i) {
            cTarget->addItem(Fld(QStringLiteral("Pref")).text());
            if (bTestDef) {
                // Caught inside the loop, so that one unusable ID costs only its own comparison
                // and the remaining units are still listed.
                try {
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
    bLoading = was;
}

// Turns the chosen position into a unit ID by running the list's query again and moving to the
// same row. The ID is stored rather than the position, so it still names the unit after rows are
// added or removed.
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
        // A position can be trusted only while the table has as many rows as the list. With 7 rows
        // against 6 items nothing is saved, the message ends in "7-6" and the list is filled
        // again.
        if (n == cEDI->count()) {
            Rec_Move(index + 1, 1);
            Reg_Save(Sec_Calc, QStringLiteral("lCodeReCalc"), Fld(QStringLiteral("ID")).value());
            return;
        }
        Err_Message(QStringLiteral("База ед. измерений была модифицирована!\rПовторите действие\r") +
                        QString::number(n) + QLatin1Char('-') + QString::number(cEDI->count()),
                    QString(), QString(), 0);
        // Goes back to the stored code, so the refilled list shows the last saved unit and not the
        // choice that was just refused.
        cEDI->setProperty("Tag", Reg_Get(Sec_Calc, QStringLiteral("lCodeReCalc"), QStringLiteral("0")));
        Show_EDI(cEDI, true);
    } catch (const ym::VbError&) {
        // the connection layer has reported it
    }
}

// Finishes an edit when the focus leaves the box. The VAT rate must be a number, while the mark-up
// may stay empty; eventFilter passes mustBeNumber accordingly.
void frmFeat::numberBoxLeft(QLineEdit* box, bool mustBeNumber)
{
    double v = 0;
    if (mustBeNumber && !ym::parseNumber(box->text(), v)) {
        Err_Message(QStringLiteral("Укажите числовое значение!"), QString(), QString(), 0);
        // The focus change is still in progress here, so taking the focus back is left to the next
        // pass of the event loop. With the box as context object, the call is dropped if the box
        // is destroyed first.
        QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    }
    const QString formatted = twoDecimals(box->text());
    if (formatted != box->text())
        box->setText(formatted); // written through the change handler
}

// Steps the mark-up by delta for the two arrow buttons. An empty or unreadable text counts as 0,
// so one step up from it gives 1 with two decimals.
void frmFeat::spin(int delta)
{
    double v = 0;
    if (!ym::parseNumber(GlobalNac->text(), v))
        v = 0;
    // Limits the result to 0 through 999: a step down from 0.5 gives 0 and not -0.5, and a step up
    // from 999 stays there.
    v = std::clamp(v + delta, 0.0, 999.0);
    const QString before = GlobalNac->text();
    GlobalNac->setText(ym::formatNumber(v, QStringLiteral("0.00")));
    GlobalNac->setFocus(Qt::OtherFocusReason);
    GlobalNac->selectAll();
    // An unchanged text emits no textChanged, for instance at the upper limit, so the value is
    // saved here by hand.
    if (GlobalNac->text() == before)
        SaveParam(GlobalNac);
}

// Only observes: the event is passed on in each case, so the box still does its own focus
// handling.
bool frmFeat::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == dNDS || box == GlobalNac)) {
        if (event->type() == QEvent::FocusOut) {
            // Leaving the box for another control of this dialog; not another window, a child
            // window of the frame or a popup taking the focus.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Qt has already recorded the new focus widget when the focus-out event arrives, so
            // this is the control being entered, or null when none takes the focus.
            const QWidget* next = QApplication::focusWidget();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason && (!next || isAncestorOf(next)))
                numberBoxLeft(box, box == dNDS);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Qt sends ActivationChange on losing activation as well as on gaining it; the isActiveWindow test
// lets only the gain refill the form.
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
    // Placed on the first showing only, so a window that the user has moved keeps its position
    // when it is hidden and shown again. Without a QMdiSubWindow as parent nothing is moved.
    if (!m_placed) {
        m_placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->move(Twips(45), Twips(330));
    }
}
