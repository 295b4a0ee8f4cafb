<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Pixmerle</name>
    <message>
        <source>应用程序已经运行。 </source>
        <translation>The application is already running. </translation>
    </message>
    <message>
        <source>无法读取设置文件，本次使用默认设置启动，该文件保持不变。
</source>
        <translation>The settings file cannot be read: the program starts with the default settings this time and leaves the file as it is.
</translation>
    </message>
    <message>
        <source>图片文件</source>
        <translation>Image files</translation>
    </message>
    <message>
        <source>%1 图片</source>
        <translation>%1 images</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>请选择包含的图片类型。</source>
        <translation>Please choose the image types to include.</translation>
    </message>
    <message>
        <source>更多设置</source>
        <translation>More settings</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>至多 %1</source>
        <translation>at most %1</translation>
    </message>
    <message>
        <source>无法生成（尺寸过大）</source>
        <translation>impossible (too large)</translation>
    </message>
    <message>
        <source>%1：否</source>
        <translation>%1: no</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>更多设置：%1</source>
        <translation>More settings: %1</translation>
    </message>
    <message>
        <source>图片正在处理中。停止处理并关闭窗口吗？
选择“否”继续处理。</source>
        <translation>Images are being resized. Stop and close the window?
Choose No to go on.</translation>
    </message>
    <message>
        <source>正在处理…</source>
        <translation>Working…</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>有 %1 张图片的新尺寸超出像素上限，将会失败。仍然开始吗？</source>
        <translation>%1 images would be larger than the pixel limit under this rule and fail. Start anyway?</translation>
    </message>
    <message>
        <source>（保持原尺寸）</source>
        <translation> (size kept)</translation>
    </message>
    <message>
        <source>原格式</source>
        <translation>Source format</translation>
    </message>
    <message>
        <source>宽度 % </source>
        <translation>Width % </translation>
    </message>
    <message>
        <source>高度 % </source>
        <translation>Height % </translation>
    </message>
    <message>
        <source>高度和宽度强制约束百分比相等</source>
        <translation>Keep the height and width percentages equal</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>像素</source>
        <translation>px</translation>
    </message>
    <message>
        <source>像素，保持原图宽度高度比例不变</source>
        <translation>px, aspect ratio kept</translation>
    </message>
    <message>
        <source>适应</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>填充裁切</source>
        <translation>Fill, crop</translation>
    </message>
    <message>
        <source>整张图放进框内，保持比例</source>
        <translation>The whole image in the box, ratio kept</translation>
    </message>
    <message>
        <source>铺满整个框，保持比例，居中裁掉多出的部分</source>
        <translation>Fills the box, ratio kept, centred crop</translation>
    </message>
    <message>
        <source>长边</source>
        <translation>Long edge</translation>
    </message>
    <message>
        <source>短边</source>
        <translation>Short edge</translation>
    </message>
    <message>
        <source>    按百分比修改    </source>
        <translation>    By percentage    </translation>
    </message>
    <message>
        <source>    按像素修改    </source>
        <translation>    By pixels    </translation>
    </message>
    <message>
        <source>    按宽或高的像素修改    </source>
        <translation>    By width or height    </translation>
    </message>
    <message>
        <source>    按框修改    </source>
        <translation>    By box    </translation>
    </message>
    <message>
        <source>    按长边或短边修改    </source>
        <translation>    By long or short edge    </translation>
    </message>
    <message>
        <source>发现新版本！是否现在更新至最新版本？
<byte value="xd"/>
<byte value="xd"/>点击【是】按钮开始更新
<byte value="xd"/>
<byte value="xd"/>点击【否】按钮下次提示</source>
        <translation>A new version is available! Update to the latest version now?
<byte value="xd"/>
<byte value="xd"/>Choose [Yes] to start the update
<byte value="xd"/>
<byte value="xd"/>Choose [No] to be asked next time</translation>
    </message>
    <message>
        <source>发现新版本！点击【是】按钮开始更新。</source>
        <translation>A new version is available! Choose [Yes] to start the update.</translation>
    </message>
    <message>
        <source>下载更新文件错误,请稍后再试！</source>
        <translation>Error downloading the update file, please try again later! </translation>
    </message>
    <message>
        <source>更新文件没有发布者的有效签名，已删除。</source>
        <translation>The update file has no valid signature of the publisher and was deleted.</translation>
    </message>
    <message>
        <source>此版本未配置发布者公钥，不能接受更新。</source>
        <translation>This version has no publisher key configured and cannot accept updates.</translation>
    </message>
    <message>
        <source>下载地址不是 http 或 https 地址。</source>
        <translation>The download address is not an http or https address.</translation>
    </message>
    <message>
        <source>更新文件过大。</source>
        <translation>The update file is too large.</translation>
    </message>
    <message>
        <source>下载未完成。</source>
        <translation>The download did not complete.</translation>
    </message>
    <message>
        <source>EXIF、XMP、IPTC 与注释；%1 输出不带元数据</source>
        <translation>EXIF, XMP, IPTC and comments; %1 outputs carry no metadata</translation>
    </message>
    <message>
        <source>%1 输出总是转换为 sRGB</source>
        <translation>%1 outputs are always converted to sRGB</translation>
    </message>
    <message>
        <source>颜色与日期</source>
        <translation>Colour and date</translation>
    </message>
    <message>
        <source>{name} 原文件名，{ext} 扩展名，{width}×{height} 新尺寸，
{n} 列表序号（{n:4} 至少 4 位），{rule} 尺寸规则，
{folder} 原文件所在文件夹，{camera} 相机型号，
{date} 和 {time} 拍摄日期和时间（无 EXIF 时用文件时间；
可写成 {date:%Y%m%d}）；未写 {ext} 时自动加上扩展名</source>
        <translation>{name} source name, {ext} extension, {width}×{height} new size,
{n} place in the list ({n:4}: at least 4 digits), {rule} size rule,
{folder} the source&apos;s folder, {camera} camera model,
{date} and {time} when taken (the file&apos;s time without EXIF;
also {date:%Y%m%d}); without {ext} the extension is added</translation>
    </message>
    <message>
        <source>保存到原图片所在的文件夹时，文件名格式不能只是 {name}：修改后的图片会与原图片同名。请加上其他内容，例如 {name}_small。</source>
        <translation>When the images are saved beside their sources, the file name pattern cannot be {name} alone: each resized image would have its source&apos;s name. Add to it, for example {name}_small.</translation>
    </message>
    <message>
        <source>文件名格式不能为空。</source>
        <translation>The file name pattern cannot be empty.</translation>
    </message>
    <message>
        <source>文件名格式不能包含“/”：文件只能保存在它自己的文件夹中。</source>
        <translation>The file name pattern cannot contain “/”: a file is saved only in its own folder.</translation>
    </message>
    <message>
        <source>文件名格式不能包含“..”。</source>
        <translation>The file name pattern cannot contain “..”.</translation>
    </message>
    <message>
        <source>文件名格式不能包含控制字符。</source>
        <translation>The file name pattern cannot contain control characters.</translation>
    </message>
    <message>
        <source>文件名格式中的“%1”无法识别：只能使用 {name}、{ext}、{width}、{height}、{n} 或 {n:位数}、{rule}、{folder}、{date} 或 {date:格式}、{time} 或 {time:格式} 和 {camera}；格式可用 %Y %y %m %d %e %j %H %I %M %S %p %a %A %b %B。</source>
        <translation>The file name pattern’s “%1” is not a token: it may use only {name}, {ext}, {width}, {height}, {n} or {n:WIDTH}, {rule}, {folder}, {date} or {date:FORMAT}, {time} or {time:FORMAT} and {camera}; a FORMAT may use %Y %y %m %d %e %j %H %I %M %S %p %a %A %b %B.</translation>
    </message>
    <message>
        <source>文件名格式中的“{”和“}”必须成对出现。</source>
        <translation>The “{” and “}” of a file name pattern must come in pairs.</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Pending</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>已跳过</source>
        <translation>Skipped</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>所在位置</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>大小(KB)</source>
        <translation>Size (KB)</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>新尺寸</source>
        <translation>New size</translation>
    </message>
    <message>
        <source>
输出：</source>
        <translation>
Output: </translation>
    </message>
    <message>
        <source>软件版本：V</source>
        <translation>Version: V</translation>
    </message>
    <message>
        <source>输出到</source>
        <translation>Output to</translation>
    </message>
    <message>
        <source>添加文件夹</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>图片显示错误: </source>
        <translation>Cannot show the image: </translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>打开图片</source>
        <translation>Open image</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open containing folder</translation>
    </message>
    <message>
        <source>打开失败：</source>
        <translation>Cannot open: </translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>正在停止…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>完成 %1，跳过 %2，失败 %3</source>
        <translation>Done %1, skipped %2, failed %3</translation>
    </message>
    <message>
        <source>保留动画（%1）</source>
        <translation>Keep animations (%1)</translation>
    </message>
    <message>
        <source>动画只写入了第一帧</source>
        <translation>Only the animation&apos;s first frame was written</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>Add images</translation>
    </message>
    <message>
        <source>包含 JPG\JPEG 图片</source>
        <translation>Include JPG\JPEG images</translation>
    </message>
    <message>
        <source>包含 PNG 图片</source>
        <translation>Include PNG images</translation>
    </message>
    <message>
        <source>包含 BMP 图片</source>
        <translation>Include BMP images</translation>
    </message>
    <message>
        <source>包含 GIF 图片</source>
        <translation>Include GIF images</translation>
    </message>
    <message>
        <source>命名</source>
        <translation>Naming</translation>
    </message>
    <message>
        <source>更多设置…</source>
        <translation>More settings…</translation>
    </message>
    <message>
        <source>注：如有同名文件将忽略保存</source>
        <translation>Existing names skipped</translation>
    </message>
    <message>
        <source>修改后的图片保存位置</source>
        <translation>Folder for the resized images</translation>
    </message>
    <message>
        <source>开始批量修改</source>
        <translation>Start batch</translation>
    </message>
    <message>
        <source>官网</source>
        <translation>Web</translation>
    </message>
    <message>
        <source>软件版本：V1</source>
        <translation>Version: V1</translation>
    </message>
    <message>
        <source>正在下载更新...</source>
        <translation>Downloading the update...</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>下次启动时生效。</source>
        <translation>Takes effect at the next start.</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>输出质量</source>
        <translation>Output quality</translation>
    </message>
    <message>
        <source>画面</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>保存为预设…</source>
        <translation>Save as preset…</translation>
    </message>
    <message>
        <source>重命名预设…</source>
        <translation>Rename preset…</translation>
    </message>
    <message>
        <source>删除预设</source>
        <translation>Delete preset</translation>
    </message>
    <message>
        <source>预设“%1”中以下设置无法使用，已忽略：%2</source>
        <translation>These settings of the preset “%1” cannot be used and were ignored: %2</translation>
    </message>
    <message>
        <source>保存为预设</source>
        <translation>Save as preset</translation>
    </message>
    <message>
        <source>预设名称：</source>
        <translation>Preset name:</translation>
    </message>
    <message>
        <source>请先选择一个已保存的预设（内置预设不能重命名）</source>
        <translation>Please choose a saved preset first (a built-in preset cannot be renamed)</translation>
    </message>
    <message>
        <source>重命名预设</source>
        <translation>Rename preset</translation>
    </message>
    <message>
        <source>新名称：</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>请先选择一个已保存的预设（内置预设不能删除）</source>
        <translation>Please choose a saved preset first (a built-in preset cannot be deleted)</translation>
    </message>
    <message>
        <source>删除预设“%1”？</source>
        <translation>Delete the preset “%1”?</translation>
    </message>
    <message>
        <source>预设</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>（当前设置）</source>
        <translation>(current settings)</translation>
    </message>
    <message>
        <source>文件名格式中的 {width} 和 {height} 不能与“每张图片不超过”同时使用：为了符合大小限制，图片可能会比文件名所写的尺寸更小。</source>
        <translation>The name pattern cannot use {width} and {height} together with “Each image at most”: to fit the size limit, an image may come out smaller than its name says.</translation>
    </message>
    <message>
        <source>以下文件夹未添加：</source>
        <translation>These folders were not added:</translation>
    </message>
    <message>
        <source>%1（指向文件夹的链接，不跟随）</source>
        <translation>%1 (a link to a folder, not followed)</translation>
    </message>
    <message>
        <source>以下文件夹和链接未添加：</source>
        <translation>These folders and links were not added:</translation>
    </message>
    <message>
        <source>%1（指向文件的链接，不跟随）</source>
        <translation>%1 (a link to a file, not followed)</translation>
    </message>
    <message>
        <source>%1（输出文件夹）</source>
        <translation>%1 (the output folder)</translation>
    </message>
    <message>
        <source>%1（其中没有可添加的图片）</source>
        <translation>%1 (no images to add in it)</translation>
    </message>
    <message>
        <source>另有 %1 个文件夹</source>
        <translation>and %1 more folders</translation>
    </message>
</context>
</TS>
