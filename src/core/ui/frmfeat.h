#pragma once
// The settings dialog: every option is written to the store the moment its control changes.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class frmFeat : public QWidget {
    Q_OBJECT
public:
    explicit frmFeat(QWidget* parent = nullptr);

    // Refills the controls that follow the store each time the window becomes active.
    Q_INVOKABLE void Form_Activate();
    // Writes a control's value under its own name in section "Calc" (nothing while loading).
    void SaveParam(QWidget* control);
    // Fills cTarget with the units of the costing base; with bTestDef it preselects the unit
    // whose id is the list's "Tag" property.
    void Show_EDI(QComboBox* cTarget, bool bTestDef);

    QCheckBox* chkBrutto;
    QGroupBox* fraCalc;
    QLabel *lblSumm100, *Label1, *Label2, *Label3, *Label4, *Label5;
    QPlainTextEdit *summ100bl, *sale1bl, *out, *ZavTit, *EconTit, *DirTit;
    QLabel *lKoef, *Label9;
    QLineEdit *dKoefPrice, *dKoefNorm;
    QCheckBox* cNDS;
    QLineEdit* dNDS;
    QLabel* lPRoc;
    QCheckBox *bShowRUB, *bUseTireForPrice, *bShowHSMenu, *bShowECOnly, *bShowFullHS, *bShowDopBB,
        *bShowGroupMenu, *bShowSumInTemplate, *bShowNumCardInMenu, *bBoldInDay, *bSorDateMenu;

    QLabel *lblNac, *Label6;
    QLineEdit* GlobalNac;
    QWidget* UpDown1;
    QToolButton *UpDown1_Up, *UpDown1_Down;
    QCheckBox* chkReCalc;
    QComboBox* cEDI;
    QLabel *Label41, *Label7, *Label8;
    QLineEdit *tOrgName, *txtName_Pop;
    QPlainTextEdit* SignForPrice;
    QCheckBox *bShowPriceMenu, *bOutInMenu, *bShowProdsInMenu, *bShowWeekDayName, *bShowSumECInTemplate,
        *bHideNameMenuInTemplate, *bAddStr, *bHideNullProds, *bLongPrice;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void loadFill();
    void compositionChanged(QCheckBox* box);
    void reCalcChanged();
    void ediChosen(int index);
    void numberBoxLeft(QLineEdit* box, bool mustBeNumber);
    void factorBoxLeft();
    void spin(int delta);

    bool bLoading = false;
    bool m_ruleRunning = false;
    bool m_placed = false;
};
