/*
 * Builds the web-picture dialog and wires it up. The constructor lays out a caption, an address
 * field and a select button, sized from the main window's width. selectImageDialog then shows the
 * dialog and connects its signals. The field's submitted signal clicks the button, and the button
 * stores the trimmed text in a shared string and accepts. The finished signal passes that string
 * to the receiver, so closing without the button delivers an empty string.
 */
#include "select_image.h"

#include "i18n/translator.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/special_text.h"
#include "kit/windows.h"
#include "screens/home_page.h"

#include <QVBoxLayout>

#include <memory>

namespace Tillbook {

namespace {
constexpr int dialogHeight = 300;
constexpr int innerSpace = 20;
} // namespace

AlertChoseImage::AlertChoseImage(const Translator &translator, QWidget *parent)
    : KitDialog(parent)
    , m_address(new SimpleInput(translator.trans(AppStrings::PasteUrl), 1, this))
    , m_select(new SimpleButton(AppColors::buttonAddBlue(),
                                translator.trans(AppStrings::select_file), 45, 15, 0, this))
{
    setObjectName(QStringLiteral("AlertChoseImage"));
    QWidget *window = mainWindowOf(parent);
    // With no main window found, the dialog assumes a width of 900 pixels.
    const int width = window ? window->width() : 900;
    const bool small = width < HomePage::smallScreenWidth;
    auto *caption = new SpecialText(translator.trans(AppStrings::image_from_web),
                                    AppColors::white(), QFont::Bold, 20, QString(), this);
    caption->setAlignment(Qt::AlignCenter);
    // On a small screen the field spans the width less both margins, e.g. 500 → 460. Otherwise it
    // takes a third of the width but at least 260, e.g. 900 → 300 and 600 → 260.
    m_address->setFixedSize(small ? width - 2 * innerSpace : std::max(260, width / 3), 45);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(innerSpace, innerSpace, innerSpace, innerSpace);
    layout->setSpacing(20);
    layout->addStretch(1);
    layout->addWidget(caption);
    layout->addWidget(m_address, 0, Qt::AlignHCenter);
    layout->addWidget(m_select, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The dialog spans the full window width at a fixed 300-pixel height. The stretches before and
    // after the widgets centre them vertically.
    setFixedSize(width, dialogHeight);
    m_address->setFocus();
}

AlertChoseImage *selectImageDialog(QWidget *context, const Translator &translator,
                                   std::function<void(const QString &address)> receiver)
{
    auto *dialog = new AlertChoseImage(translator, mainWindowOf(context));
    dialogWrapper(dialog);
    // The receiver hears once: the address from the button, or nothing when closed otherwise.
    auto answer = std::make_shared<QString>();
    QObject::connect(dialog->selectButton(), &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = dialog->addressInput()->text().trimmed();
        dialog->accept();
    });
    QObject::connect(dialog->addressInput(), &SimpleInput::submitted, dialog->selectButton(),
                     &QPushButton::click);
    // finished fires however the dialog closes, so the receiver runs once per close; an empty
    // std::function is skipped.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, receiver] {
        if (receiver)
            receiver(*answer);
    });
    dialog->show();
    return dialog;
}

} // namespace Tillbook
