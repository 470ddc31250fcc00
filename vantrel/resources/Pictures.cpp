#include "vantrel/resources/Pictures.h"

namespace vantrel::resources {

QPixmap programIcon() { return QPixmap(QStringLiteral(":/vantrel/icon.bmp")); }

QPixmap splashPicture() { return QPixmap(QStringLiteral(":/vantrel/splash.bmp")); }

}  // namespace vantrel::resources
