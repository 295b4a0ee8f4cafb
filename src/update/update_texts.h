// Every text the update feature shows, in one place so tests compare against the same
// constants: UTF-8 source texts of the window's catalogue (ui/text/window_catalogue.h), read with
// WindowText::utf8.
#pragma once

#include <QCoreApplication>

namespace pixmerle::update {

// The question for an optional update; each break is a line feed then a carriage return.
inline constexpr const char* kAskUpdate =
    QT_TRANSLATE_NOOP("Pixmerle",
                      "发现新版本！是否现在更新至最新版本？\n\r\n\r点击【是】按钮开始更新\n\r\n\r"
                      "点击【否】按钮下次提示");
// The notice of a mandatory update, shown before the download starts.
inline constexpr const char* kMandatoryUpdate =
    QT_TRANSLATE_NOOP("Pixmerle", "发现新版本！点击【是】按钮开始更新。");
// Put in front of the reason of every failed download.
inline constexpr const char* kDownloadFailed =
    QT_TRANSLATE_NOOP("Pixmerle", "下载更新文件错误,请稍后再试！");

// Reasons appended to kDownloadFailed.
inline constexpr const char* kNotSignedByPublisher =
    QT_TRANSLATE_NOOP("Pixmerle", "更新文件没有发布者的有效签名，已删除。");
inline constexpr const char* kNoPublisherKey =
    QT_TRANSLATE_NOOP("Pixmerle", "此版本未配置发布者公钥，不能接受更新。");
inline constexpr const char* kNotHttpAddress =
    QT_TRANSLATE_NOOP("Pixmerle", "下载地址不是 http 或 https 地址。");
inline constexpr const char* kUpdaterTooLarge = QT_TRANSLATE_NOOP("Pixmerle", "更新文件过大。");
inline constexpr const char* kConnectTimedOut = "Connect timed out.";
inline constexpr const char* kReadTimedOut = "Read timed out.";
// The transfer ended before the whole file had arrived: its loop ended (the application
// was told to quit) or the server closed before the announced length.
inline constexpr const char* kDownloadCutShort = QT_TRANSLATE_NOOP("Pixmerle", "下载未完成。");

}  // namespace pixmerle::update
