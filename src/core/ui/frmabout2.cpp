/*
 * Shows the about box: icon, version, build number and credits that scroll upwards in an endless
 * loop. The credits sit in a panel that slides beneath two white panels, so they are seen just in
 * the band between them. The timer calls Tick, which moves m_textTop, and placeText turns that
 * position into pixels. The position is kept in twips because one step is less than a pixel.
 */
#include "core/ui/frmabout2.h"

#include "core/ui/mdimain.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#ifndef YM_VERSION
#define YM_VERSION "0.0.0"
#endif
#ifndef YM_BUILD
#define YM_BUILD 0
#endif

namespace {

QRect place(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// The band between the two panels shows the credits.
constexpr int kTopPanelBottom = 0 + 1200;
constexpr int kBottomPanelTop = 2640;
// Has to cover the full height of the credits() text: lblMain is cut off at the edge of its panel,
// and Tick takes this height as the end of the text.
constexpr int kTextHeight = 2535;
// 5 twips are a third of a pixel, so the text moves one pixel every 3 ticks, about 48 ms.
constexpr int kStep = 5;
// The old one-millisecond timer fired at the system clock's rate, about 16 ms.
constexpr int kTickMs = 16;

QWidget* whitePanel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(geometry);
    // Without the fill the white palette colour is not painted, and the credits passing beneath
    // would show through.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

QLabel* rule(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Reduces the box to a line at its middle: a box 3 pixels high at y 0 becomes 1 pixel high at
    // y 1. The fixed height set below then makes it 2 pixels.
    l->setGeometry(geometry.adjusted(0, 0, 0, 1 - geometry.height()).translated(0, geometry.height() / 2));
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    l->setFixedHeight(2);
    return l;
}

QString credits()
{
    return QStringList{
        QStringLiteral("Библиотека окон Qt 6 (лицензия LGPL 3)"),
        QStringLiteral("The Qt Company и участники проекта Qt"),
        QString(),
        QStringLiteral("Движок баз данных SQLite (общественное достояние)"),
        QStringLiteral("D. Richard Hipp и участники проекта"),
        QString(),
        QStringLiteral("Библиотека архивов libzip (лицензия BSD)"),
        QStringLiteral("Dieter Baron, Thomas Klausner"),
        QString(),
        QStringLiteral("Разбор XML pugixml (лицензия MIT)"),
        QStringLiteral("Arseny Kapoulkine"),
    }.join(QLatin1Char('\n'));
}

} // namespace

// Each part passes through toInt, which drops leading zeros and turns a part that is no number
// into 0: "1.02.x" is shown as 1.2.0.
QString Version_Text(const QString& version)
{
    QStringList parts;
    for (const QString& part : version.split(QLatin1Char('.')))
        parts << QString::number(part.toInt());
    return QStringLiteral("Версия ") + parts.join(QLatin1Char('.'));
}

QString Program_Version()
{
    return QStringLiteral(YM_VERSION);
}

int Program_Build()
{
    return YM_BUILD;
}

frmAbout2::frmAbout2(QWidget* parent, const QString& version, int build)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout2"));
    setFixedSize(Twips(5715), Twips(4065));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Created first so that both panels lie above it.
    lblText = whitePanel(this, "lblText", place(240, kBottomPanelTop, 5175, kTextHeight));
    lblMain = new QLabel(lblText);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    lblMain->setText(credits());
    lblMain->move(0, 0);
    lblMain->adjustSize();

    lblTop = whitePanel(this, "lblTop", place(120, 0, 5655, 1200));
    Image2 = new QLabel(lblTop);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(place(120, 240, 495, 465));
    Image2->setPixmap(Program_Icon().pixmap(Image2->size()));
    Image2->setScaledContents(true);
    lblVersion = new QLabel(lblTop);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(place(930, 360, 1365, 225));
    lblSbor = new QLabel(lblTop);
    lblSbor->setObjectName(QStringLiteral("lblSbor"));
    lblSbor->setGeometry(place(2280, 360, 3255, 255));
    lblSbor->setIndent(8);
    Label3 = rule(lblTop, "Label3", place(120, 1170, 5415, 45));

    lblBottom = whitePanel(this, "lblBottom", place(0, kBottomPanelTop, 5775, 1455));
    Label1 = rule(lblBottom, "Label1", place(240, 0, 5415, 45));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(place(4320, 3000, 1185, 345));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdOK->raise();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    // Load: credits hidden behind the bottom panel, timer on, texts set.
    m_textTop = kBottomPanelTop;
    placeText();
    timText.setInterval(kTickMs);
    connect(&timText, &QTimer::timeout, this, &frmAbout2::Tick);
    timText.start();
    setWindowTitle(QStringLiteral("О программе"));
    lblVersion->setText(Version_Text(version));
    lblSbor->setText(QStringLiteral("Сборка ") + QString::number(build));
}

void frmAbout2::Tick()
{
    // The way from 2640 down to -1335 takes 795 ticks, about 12.7 seconds. At -1335 the lower edge
    // of the text reaches 1200, and the next tick starts again at 2635.
    if (m_textTop + kTextHeight <= kTopPanelBottom)
        m_textTop = kBottomPanelTop;
    m_textTop -= kStep;
    placeText();
}

void frmAbout2::placeText()
{
    // Twips truncates towards zero, so a negative remainder takes off 1 more to round down. At -5
    // the division gives 0 and the panel goes to -1; without this it would rest at 0 for 5 ticks
    // instead of 3.
    lblText->move(Twips(240), Twips(m_textTop) - (m_textTop % 15 < 0 ? 1 : 0));
}

void frmAbout2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring waits for the show event because the frame, title bar included, may not be known
    // before. It runs again on each show, so a dialog the user moved returns to the centre.
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}
