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
        <translation>px, keeping the image&apos;s aspect ratio</translation>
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
        <translation>The whole image inside the box, aspect ratio kept</translation>
    </message>
    <message>
        <source>铺满整个框，保持比例，居中裁掉多出的部分</source>
        <translation>Fills the box, aspect ratio kept, the excess cropped around the centre</translation>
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
        <source>不放大小图</source>
        <translation>Never enlarge</translation>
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
</context>
</TS>
