#include "home_view.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/views/app_logo.h"
#include "app/utils/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qly {

HomeView::HomeView(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeView"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new AppLogo(*container.read(assetLoaderProvider), 96, this), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto *title = new QLabel(QStringLiteral("Quillory"), this);
    title->setFont(AppTheme::font(22, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Your encyclopedia of natural and plant-based medicine is ready."), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    QPalette muted = subtitle->palette();
    muted.setColor(QPalette::WindowText, AppTheme::lightScheme().onSurfaceVariant);
    subtitle->setPalette(muted);
    layout->addWidget(subtitle);
    layout->addStretch();
}

} // namespace qly
