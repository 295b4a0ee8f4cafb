#include "ui/list/left_out_notice.h"

#include <algorithm>

#include "ui/list/path_bytes.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

QString left_out_notice(const std::vector<LeftOutFolder>& left_out) {
    QStringList lines{WindowText::tr("以下文件夹未添加：")};
    const std::size_t named = std::min(left_out.size(), kLeftOutNamedAtMost);
    for (std::size_t i = 0; i < named; ++i) {
        const LeftOutFolder& folder = left_out[i];
        const QString shown = shown_path(folder.path);
        lines << (folder.reason == LeftOutFolder::Reason::LinkNotFollowed
                      ? WindowText::tr("%1（指向文件夹的链接，不跟随）").arg(shown)
                      : WindowText::tr("%1（其中没有可添加的图片）").arg(shown));
    }
    if (left_out.size() > named)
        lines << WindowText::tr("另有 %1 个文件夹").arg(left_out.size() - named);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace pixmerle::ui
