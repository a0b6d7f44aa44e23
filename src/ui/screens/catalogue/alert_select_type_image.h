#pragma once

#include "kit/dialogs.h"

#include <functional>

namespace Tillbook {

class SimpleButton;
class Translator;

// Where a product picture comes from: a web address or a file of the machine. The two buttons
// sit side by side, or one over the other on small screens.
class AlertSelectTypeImage : public KitDialog
{
    Q_OBJECT

public:
    explicit AlertSelectTypeImage(const Translator &translator, QWidget *parent = nullptr);

    SimpleButton *fromWebButton() const { return m_fromWeb; }
    SimpleButton *selectFileButton() const { return m_selectFile; }
    bool isStacked() const { return m_stacked; }

private:
    SimpleButton *m_fromWeb;
    SimpleButton *m_selectFile;
    bool m_stacked;
};

// Shows the choice over the context's window; each button closes it, then runs its action.
AlertSelectTypeImage *showSelectTypeImageDialog(QWidget *context, const Translator &translator,
                                                std::function<void()> onFile,
                                                std::function<void()> onWeb);

} // namespace Tillbook
