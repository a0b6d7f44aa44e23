#pragma once

#include "receipt/ticket_paper_setting.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace Tillbook {

class AppContext;
class CustomCircularProgress;
class MyImagePicker;
class SwitchButton;

// One picture of the receipt (logo, store name or thank-you): its caption and switch and, when
// on, a box 300 wide and as high as the slot requires. A tap on the box picks a picture; only
// one of exactly the required size is kept, as picked, without scaling.
class ImageCard : public QWidget
{
    Q_OBJECT

public:
    ImageCard(AppContext &till, TicketImageType slot, QWidget *parent = nullptr);

    SwitchButton *activeSwitch() const { return m_switch; }
    QPushButton *imageBox() const { return m_box; }
    QLabel *note() const { return m_note; }
    MyImagePicker *picker() const { return m_picker; }
    bool isLoading() const { return m_loading; }
    // The text of the dialog that refuses a picture of another size.
    static QString sizeError(TicketImageType slot);

Q_SIGNALS:
    // The slot's switch or picture changed in the program-wide setting.
    void settingChanged();
    // A pick ended, whatever came of it.
    void pickFinished();

private:
    void pick();
    void takePicture(const QByteArray &bytes, const QString &mimeType);
    void refresh();

    AppContext &m_till;
    TicketImageType m_slot;
    SwitchButton *m_switch;
    QPushButton *m_box;
    CustomCircularProgress *m_progress;
    QLabel *m_note;
    MyImagePicker *m_picker;
    bool m_loading = false;
    QString m_mimeType;
};

} // namespace Tillbook
