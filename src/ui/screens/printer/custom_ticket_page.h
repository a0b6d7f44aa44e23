#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace Tillbook {

class AppContext;
class ImageCard;
class MenuSelectableText;
class OtherDataWidget;
class SimpleInput;
class SwitchButton;

// The "Custom_Ticket" page: the receipt settings, each change made to the program-wide setting
// and saved at once, and beside them a sample sale receipt drawn from the very bytes the
// settings produce, drawn again after every change.
class CustomTicketPage : public QWidget
{
    Q_OBJECT

public:
    // `sideBySide` puts the preview beside the settings rather than under them.
    CustomTicketPage(AppContext &till, bool sideBySide, QWidget *parent = nullptr);

    SwitchButton *printingSwitch() const { return m_printing; }
    SwitchButton *priceConditionSwitch() const { return m_priceCondition; }
    SimpleInput *priceInput() const { return m_price; }
    MenuSelectableText *paperMenu() const { return m_paper; }
    OtherDataWidget *otherData() const { return m_otherData; }
    ImageCard *imageCard(int index) const { return m_images.at(index); }
    SwitchButton *cashDrawerSwitch() const { return m_cashDrawer; }
    // The settings below the printing switch, hidden while printing is off.
    QWidget *details() const { return m_details; }
    QScrollArea *settingsArea() const { return m_scroll; }
    QLabel *preview() const { return m_preview; }
    const QByteArray &previewBytes() const { return m_previewBytes; }

private:
    void changed();
    void redrawPreview();

    AppContext &m_till;
    QScrollArea *m_scroll;
    SwitchButton *m_printing;
    QWidget *m_details;
    SwitchButton *m_priceCondition;
    SimpleInput *m_price;
    MenuSelectableText *m_paper;
    OtherDataWidget *m_otherData;
    QList<ImageCard *> m_images;
    SwitchButton *m_cashDrawer;
    QLabel *m_preview;
    QByteArray m_previewBytes;
};

} // namespace Tillbook
