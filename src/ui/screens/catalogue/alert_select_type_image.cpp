/*
 * Builds the chooser between a picture from the web and one from a file, sizing both buttons from
 * the main window's width: a window narrower than HomePage::smallScreenWidth puts them one over
 * the other, a wider one side by side. showSelectTypeImageDialog wires each button to accept the
 * dialog first and only then run its optional action.
 */
#include "alert_select_type_image.h"

#include "i18n/translator.h"
#include "kit/simple_button.h"
#include "kit/windows.h"
#include "screens/home_page.h"
#include "screens/screen_icons.h"

#include <QBoxLayout>

namespace Tillbook {

namespace {
constexpr int dialogWidth = 500;
constexpr int innerSpace = 20;
constexpr int spacing = 12;
constexpr int buttonHeight = 56;
} // namespace

AlertSelectTypeImage::AlertSelectTypeImage(const Translator &translator, QWidget *parent)
    : KitDialog(parent)
{
    setObjectName(QStringLiteral("AlertSelectTypeImage"));
    QWidget *window = mainWindowOf(parent);
    // With no main window the width is assumed just large enough for the full 500-pixel dialog
    // plus its margins.
    const int windowWidth = window ? window->width() : dialogWidth + 2 * innerSpace;
    m_stacked = windowWidth < HomePage::smallScreenWidth;
    // Example: a 1200-pixel window gives width 500 and inner 460, so side-by-side buttons are (460
    // - 12) / 2 = 224 wide. A 400-pixel window gives width 360, inner 320, and stacked buttons
    // take the full 320.
    const int width = std::min(dialogWidth, windowWidth - 2 * innerSpace);
    const int inner = width - 2 * innerSpace;
    const int buttonWidth = m_stacked ? inner : (inner - spacing) / 2;

    m_fromWeb = new SimpleButton(AppColors::greenColor(), translator.trans(AppStrings::from_web),
                                 buttonHeight, 15, buttonWidth, this);
    m_fromWeb->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Globe, AppColors::white()));
    m_selectFile = new SimpleButton(AppColors::accentCanvasColor(),
                                    translator.trans(AppStrings::select_file), buttonHeight, 15,
                                    buttonWidth, this);
    m_selectFile->setIcon(ScreenIcons::icon(ScreenIcons::Shape::Picture, AppColors::white()));
    for (SimpleButton *button : {m_fromWeb, m_selectFile})
        button->setIconSize({24, 24});

    auto *layout
        = new QBoxLayout(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(innerSpace, innerSpace, innerSpace, innerSpace);
    layout->setSpacing(spacing);
    layout->addWidget(m_fromWeb);
    layout->addWidget(m_selectFile);
    setFixedWidth(width);
}

AlertSelectTypeImage *showSelectTypeImageDialog(QWidget *context, const Translator &translator,
                                                std::function<void()> onFile,
                                                std::function<void()> onWeb)
{
    auto *dialog = new AlertSelectTypeImage(translator, mainWindowOf(context));
    dialogWrapper(dialog);
    // The dialog is accepted before the action runs, so the chooser is already closed when the
    // action opens its own window. An empty action is skipped.
    QObject::connect(dialog->fromWebButton(), &QPushButton::clicked, dialog, [dialog, onWeb] {
        dialog->accept();
        if (onWeb)
            onWeb();
    });
    QObject::connect(dialog->selectFileButton(), &QPushButton::clicked, dialog, [dialog, onFile] {
        dialog->accept();
        if (onFile)
            onFile();
    });
    dialog->show();
    return dialog;
}

} // namespace Tillbook
