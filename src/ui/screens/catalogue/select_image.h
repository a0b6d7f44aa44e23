#pragma once

#include "kit/dialogs.h"

#include <functional>

class QLabel;

namespace Tillbook {

class SimpleButton;
class SimpleInput;
class Translator;

// Takes the address of a picture on the web. Nothing checks that the text is an address or
// that a picture is there: the picture view shows its error icon if not.
class AlertChoseImage : public KitDialog
{
    Q_OBJECT

public:
    explicit AlertChoseImage(const Translator &translator, QWidget *parent = nullptr);

    SimpleInput *addressInput() const { return m_address; }
    SimpleButton *selectButton() const { return m_select; }

private:
    SimpleInput *m_address;
    SimpleButton *m_select;
};

// Shows the dialog over the context's window. Its button closes it and hands the receiver the
// typed address, trimmed; closing it any other way hands the empty text.
AlertChoseImage *selectImageDialog(QWidget *context, const Translator &translator,
                                   std::function<void(const QString &address)> receiver);

} // namespace Tillbook
