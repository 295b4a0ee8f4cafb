/*
 * Builds the text of the information box shown when adding folders left some of them out: a
 * heading, then one line for each of the first kLeftOutNamedAtMost folders with its shown path and
 * the reason it added nothing, then a count of any others.
 */
#include "ui/list/left_out_notice.h"

#include <algorithm>

#include "ui/list/path_bytes.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

namespace {

QString line_for(const LeftOutFolder& folder) {
    const QString shown = shown_path(folder.path);
    switch (folder.reason) {
        case LeftOutFolder::Reason::LinkNotFollowed:
            return WindowText::tr("%1（指向文件夹的链接，不跟随）").arg(shown);
        case LeftOutFolder::Reason::FileLinkNotFollowed:
            return WindowText::tr("%1（指向文件的链接，不跟随）").arg(shown);
        case LeftOutFolder::Reason::OutputFolder:
            return WindowText::tr("%1（输出文件夹）").arg(shown);
        // NoImages breaks out to the shared return below, so it and any reason value the switch
        // does not list get the "no images to add" line.
        case LeftOutFolder::Reason::NoImages:
            break;
    }
    return WindowText::tr("%1（其中没有可添加的图片）").arg(shown);
}

}  // namespace

QString left_out_notice(const std::vector<LeftOutFolder>& left_out) {
    const bool file_links = std::ranges::any_of(left_out, [](const LeftOutFolder& folder) {
        return folder.reason == LeftOutFolder::Reason::FileLinkNotFollowed;
    });
    // The heading also mentions links when at least one entry is a file link.
    QStringList lines{file_links ? WindowText::tr("以下文件夹和链接未添加：")
                                 : WindowText::tr("以下文件夹未添加：")};
    // With 8 folders left out, the first 5 get a line each and one more line counts the other 3.
    const std::size_t named = std::min(left_out.size(), kLeftOutNamedAtMost);
    for (std::size_t i = 0; i < named; ++i) lines << line_for(left_out[i]);
    if (left_out.size() > named)
        lines << WindowText::tr("另有 %1 个文件夹").arg(left_out.size() - named);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace pixmerle::ui
