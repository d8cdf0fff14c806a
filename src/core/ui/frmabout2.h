#pragma once
// The about box: version, build number and scrolling credits.
#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

// "Версия " + the version's numbers without leading zeros, joined by "." ("2.00.0018" gives "Версия 2.0.18").
QString Version_Text(const QString& version);
// The program's version and build number as the build gives them.
QString Program_Version();
int Program_Build();

class frmAbout2 : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout2(QWidget* parent = nullptr, const QString& version = Program_Version(),
                       int build = Program_Build());

    // One step of the credits: back to the start when they have scrolled out, then 5 twips up.
    void Tick();
    // The credits panel's top, in twips.
    int Text_Top() const { return m_textTop; }

    QWidget* lblTop;
    QLabel* Image2;
    QLabel* lblVersion;
    QLabel* lblSbor;
    QLabel* Label3;
    QWidget* lblBottom;
    QLabel* Label1;
    QPushButton* cmdOK;
    QWidget* lblText;
    QLabel* lblMain;
    QTimer timText;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeText();
    int m_textTop = 0;
};
