#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace Tillbook {

// A message a user sends to the makers of the program.
struct FeedbackModel
{
    QString id;
    QString idProject;
    QString idUser;
    QString message;
    QDateTime date;

    QVariantMap toMap() const;
};

} // namespace Tillbook
