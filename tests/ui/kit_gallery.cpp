// Writes a PNG of every kit control, of toasts, and of the yes/no and error dialogs, in the
// dark and light themes and in Arabic, into the folder given: `tillbook-kit-gallery DIR`.
#include "i18n/translator.h"
#include "kit/appearance.h"
#include "kit/custom_circular_progress.h"
#include "kit/dialogs.h"
#include "kit/menu_selectable_text.h"
#include "kit/my_image.h"
#include "kit/password.h"
#include "kit/screenshot.h"
#include "kit/simple_button.h"
#include "kit/simple_input.h"
#include "kit/special_text.h"
#include "kit/theme.h"
#include "kit/toast.h"
#include "screens/catalogue/alert_select_type_image.h"
#include "screens/catalogue/select_image.h"
#include "session/session.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

using namespace Tillbook;

namespace {

// One combination of theme and language; its folder name is the subfolder of the output folder
// that the look's pictures go to.
struct Look
{
    QString folder;
    bool isDark;
    QString language;
};

// Every control of the kit on one page, as a screen would use them.
class Board : public QWidget
{
public:
    // Builds a 760 by 560 grid of the kit controls. The choice menu is handed back through
    // menuChoice so main() can open it after the board is shown.
    Board(const Translator &translator, MenuSelectableText **menuChoice)
    {
        resize(760, 560);
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(28);
        grid->setVerticalSpacing(14);

        auto *texts = new QVBoxLayout;
        texts->addWidget(new SpecialText(translator.trans(AppStrings::Dashboard),
                                         AppColors::white(), QFont::Bold, 22));
        texts->addWidget(new SpecialText(translator.trans(AppStrings::Products_low_stock),
                                         AppColors::white54(), QFont::Normal, 14));
        texts->addWidget(new SpecialText(translator.trans(AppStrings::forgottenPassword),
                                         AppColors::textBlueColor(), QFont::Normal, 13));
        grid->addLayout(texts, 0, 0);

        auto *legend = new QVBoxLayout;
        legend->setSpacing(6);
        legend->addWidget(new UserNameAndColor(translator.trans(AppStrings::T_Sale),
                                               AppColors::greenColor().pick(Theme::isDark())));
        legend->addWidget(new UserNameAndColor(translator.trans(AppStrings::T_Buy),
                                               AppColors::blueColor().pick(Theme::isDark())));
        legend->addWidget(new UserNameAndColor(QStringLiteral("Amina"),
                                               AppColors::orangeColor().pick(Theme::isDark())));
        grid->addLayout(legend, 0, 1);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(9);
        buttons->addWidget(new SimpleButton(AppColors::buttonAddBlue(),
                                            translator.trans(AppStrings::ADD_PRODUCT), 40, 14));
        buttons->addWidget(new SimpleButton(AppColors::greenColor(),
                                            translator.trans(AppStrings::SALE), 40, 14, 100));
        auto *disabled = new SimpleButton(AppColors::black38(),
                                          translator.trans(AppStrings::CANCEL), 40, 14, 100);
        // Shown disabled so the gallery includes that state of the button.
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        buttons->addStretch(1);
        grid->addLayout(buttons, 1, 0, 1, 2);

        auto *spinner = new QHBoxLayout;
        spinner->addWidget(new CustomCircularProgress);
        spinner->addWidget(new SpecialText(translator.trans(AppStrings::Syncing_data),
                                           AppColors::white(), QFont::Normal, 14));
        spinner->addStretch(1);
        grid->addLayout(spinner, 2, 0);

        *menuChoice = new MenuSelectableText(translator,
                                             {QStringLiteral("today"), QStringLiteral("last7Days"),
                                              QStringLiteral("thisMonth"), QStringLiteral("Sale")},
                                             QStringLiteral("last7Days"));
        auto *menuRow = new QHBoxLayout;
        menuRow->addWidget(*menuChoice);
        menuRow->addStretch(1);
        grid->addLayout(menuRow, 2, 1);

        auto *name = new SimpleInput(translator.trans(AppStrings::Name));
        name->setFixedHeight(45);
        name->setText(QStringLiteral("Ali Corner"));
        grid->addWidget(name, 3, 0);
        auto *price = new SimpleInput(translator.trans(AppStrings::T_Price));
        price->setFixedHeight(45);
        price->setNumbersOnly(true);
        grid->addWidget(price, 3, 1);
        auto *feedback = new SimpleInput(translator.trans(AppStrings::FeedBackHint), 3);
        feedback->setFixedHeight(80);
        grid->addWidget(feedback, 4, 0);
        auto *passwords = new QVBoxLayout;
        auto *hidden = new Password(translator, QStringLiteral("s3cret-pass"));
        hidden->setFixedSize(250, 45);
        auto *shown = new Password(translator, QStringLiteral("s3cret-pass"));
        shown->setFixedSize(250, 45);
        shown->setRevealed(true);
        passwords->addWidget(hidden);
        passwords->addWidget(shown);
        grid->addLayout(passwords, 4, 1);

        auto *pictures = new QHBoxLayout;
        pictures->setSpacing(12);
        // Loads each picture from the application resources and scales it to the given height, in
        // pixels, keeping its proportions.
        const auto picture = [pictures](const QString &name, int height) {
            auto *label = new QLabel;
            const QPixmap pixmap(QStringLiteral(":/assets/images/") + name);
            label->setPixmap(pixmap.scaledToHeight(height, Qt::SmoothTransformation));
            pictures->addWidget(label);
        };
        picture(QStringLiteral("logo.png"), 90);
        picture(QStringLiteral("logo_square.png"), 60);
        // The four flag pictures, en.png, fr.png, ar.png and es.png, each 25 pixels high.
        for (const char *code : {"en", "fr", "ar", "es"})
            picture(QString::fromLatin1(code) + QStringLiteral(".png"), 25);
        picture(QStringLiteral("no_product_image.png"), 75);
        pictures->addStretch(1);
        grid->addLayout(pictures, 5, 0, 1, 2);
        // The empty row below the last one takes up the spare height, so the rows above keep their
        // sizes.
        grid->setRowStretch(6, 1);
    }
};

// Answers each address with a fixed state, so the picture views hold still for their shot.
class StillPictures : public PictureSource
{
public:
    // "loading" answers Loading and "ready" answers the square logo scaled to fit the requested
    // size with its proportions kept; any other address answers Failed, which is what "broken"
    // relies on.
    Picture picture(const QString &address, const QSize &size) override
    {
        if (address == u"loading")
            return {Status::Loading, {}};
        if (address != u"ready")
            return {Status::Failed, {}};
        const QImage logo(QStringLiteral(":/assets/images/logo_square.png"));
        return {Status::Ready, logo.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation)};
    }
};

// Cells painted the way a grid's delegate paints them.
class PictureCells : public QWidget
{
public:
    explicit PictureCells(PictureSource &source)
        : m_source(source)
    {
        // Three 90-pixel cells with two 10-pixel gaps: 3 × 90 + 2 × 10 = 290 pixels wide.
        setFixedSize(3 * 90 + 2 * 10, 90);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QStringList addresses = {u"ready"_qs, u"loading"_qs, u"broken"_qs};
        for (int index = 0; index < addresses.size(); ++index) {
            // Each cell starts 100 pixels after the one before, 90 for the cell and 10 for the
            // gap, so the third starts at 200 and ends at 290.
            const QRect cell(index * 100, 0, 90, 90);
            painter.fillRect(cell, Theme::pick(AppColors::canvasColor2()));
            paintPicture(painter, cell, m_source, addresses[index]);
        }
    }

private:
    PictureSource &m_source;
};

// The picture view in its three states, large and small, and grid cells.
class PictureBoard : public QWidget
{
public:
    explicit PictureBoard(PictureSource &source)
    {
        resize(760, 300);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 24);
        auto *views = new QHBoxLayout;
        views->setSpacing(20);
        for (const QString &address : {u"ready"_qs, u"loading"_qs, u"broken"_qs})
            views->addWidget(new MyImage(source, address, 100));
        for (const QString &address : {u"ready"_qs, u"broken"_qs})
            views->addWidget(new MyImage(source, address, 48));
        views->addStretch(1);
        column->addLayout(views);
        column->addWidget(new PictureCells(source));
        column->addStretch(1);
    }
};

// The offscreen platform says for every window that it cannot raise it or grab the keyboard;
// nothing here needs either, so those lines are dropped and real warnings stand out.
void quietOffscreenNotices(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    // Messages with that prefix are dropped; every other one is printed with Qt's usual log
    // format.
    if (message.startsWith(QLatin1StringView("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void closeEverything()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->close();
    // No event loop runs between scenes, so objects waiting for deleteLater are deleted here
    // before the next board is built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    // Installed before QApplication exists, so messages printed while it starts up are filtered
    // too.
    qInstallMessageHandler(quietOffscreenNotices);
    QApplication application(argc, argv);
    // Exits with 2 when the output folder is not the only argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));

    Session session;
    Translator translator(session);
    // Exits with 1 when the translations cannot be loaded, before any picture is written.
    if (!translator.loadLoginTrans())
        return 1;
    Appearance appearance(session);

    // Three looks, each with its own subfolder: dark and light in English, and a dark look in
    // Arabic.
    const QList<Look> looks = {{QStringLiteral("dark"), true, QStringLiteral("en")},
                               {QStringLiteral("light"), false, QStringLiteral("en")},
                               {QStringLiteral("arabic"), true, QStringLiteral("ar")}};
    using Scene = std::function<void(Board &)>;
    // Each scene adds something to a freshly built board. "kit" adds nothing and shows the board
    // alone; the others open toasts or dialogs over it.
    const QList<std::pair<QString, Scene>> scenes = {
        {QStringLiteral("kit"),
         [](Board &) {
         }},
        {QStringLiteral("toasts"),
         [&](Board &board) {
             showToast(&board, translator.trans(AppStrings::Error),
                       translator.trans(AppStrings::Download_Tickets_Filed), 60000,
                       AppColors::redColor());
             showToast(&board, translator.trans(AppStrings::Add_Success),
                       translator.trans(AppStrings::Added_successfully), 60000,
                       AppColors::greenColor());
             showToast(&board, translator.trans(AppStrings::Low_stock),
                       translator.trans(AppStrings::Products_low_stock), 60000,
                       AppColors::orangeColor());
             showToast(&board, translator.trans(AppStrings::Sync), QString(), 60000,
                       AppColors::canvasColor1());
         }},
        {QStringLiteral("yes_no_dialog"),
         [&](Board &board) {
             showYesNoDialog(&board, translator, translator.trans(AppStrings::want_to_LogOut), {});
         }},
        {QStringLiteral("error_dialog"),
         [&](Board &board) {
             showErrorCatchedDialog(
                 &board, QStringLiteral("Image size is incorrect.\nRequired: 300 x 200"));
         }},
        {QStringLiteral("select_type_image_dialog"),
         [&](Board &board) {
             showSelectTypeImageDialog(&board, translator, {}, {});
         }},
        {QStringLiteral("select_type_image_dialog_small"),
         [&](Board &board) {
             // Narrows the board so the dialog is also captured over a smaller window.
             board.resize(480, 560);
             showSelectTypeImageDialog(&board, translator, {}, {});
         }},
        {QStringLiteral("web_picture_dialog"),
         [&](Board &board) {
             selectImageDialog(&board, translator, {})
                 ->addressInput()
                 ->setText(QStringLiteral("https://pictures.example/cola-1l.png"));
         }},
        {QStringLiteral("web_picture_dialog_small"),
         [&](Board &board) {
             board.resize(480, 560);
             selectImageDialog(&board, translator, {});
         }},
        {QStringLiteral("toast_over_dialog"),
         [&](Board &board) {
             showYesNoDialog(&board, translator, translator.trans(AppStrings::want_delete_ticket),
                             {});
             showToast(&board, translator.trans(AppStrings::Error),
                       translator.trans(AppStrings::Timeout), 60000, AppColors::redColor());
         }},
    };

    // Counts failed saves; the program exits with 1 when there is at least one.
    int failures = 0;
    for (const Look &look : looks) {
        // Set before any board of this look is built, so each scene below is made under it.
        Screenshot::setLook(session, look.isDark, look.language);
        for (const auto &[name, scene] : scenes) {
            MenuSelectableText *menuChoice = nullptr;
            // A new board for each scene, so toasts and dialogs from one scene never show in the
            // next; closeEverything() disposes of them.
            Board board(translator, &menuChoice);
            board.show();
            scene(board);
            const QString path
                = output.filePath(look.folder + QLatin1Char('/') + name + QStringLiteral(".png"));
            QString error;
            if (!Screenshot::save(&board, path, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                ++failures;
            }
            closeEverything();
        }

        {
            // In its own block, so the picture board and its source are destroyed before the
            // choice-menu shot.
            StillPictures pictures;
            PictureBoard board(pictures);
            board.show();
            // No error pointer is passed here, so a failed save is counted without a message.
            if (!Screenshot::save(&board, output.filePath(look.folder + u"/pictures.png")))
                ++failures;
            closeEverything();
        }

        // The choice menu, open.
        MenuSelectableText *menuChoice = nullptr;
        Board board(translator, &menuChoice);
        board.show();
        // Lets the shown board handle its pending events before the click opens the menu.
        QCoreApplication::processEvents();
        menuChoice->click();
        const QString path = output.filePath(look.folder + QStringLiteral("/choice_menu.png"));
        if (!Screenshot::save(&board, path))
            ++failures;
        closeEverything();
    }
    // Printed even when some saves failed; the exit code tells them apart.
    std::printf("kit gallery written to %s\n", qPrintable(output.absolutePath()));
    return failures == 0 ? 0 : 1;
}
