<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CloseQuestion</name>
    <message>
        <source>Stop and quit</source>
        <translation>停止并退出</translation>
    </message>
    <message>
        <source>Keep working</source>
        <translation>继续工作</translation>
    </message>
    <message>
        <source>The fan keeps nothing of the file being sent; the files sent before it stay.</source>
        <translation>风扇不会保留正在发送的文件；之前已发送的文件仍然保留。</translation>
    </message>
    <message>
        <source>Nothing of the new .BIN file is kept; the files that were there before stay as they were.</source>
        <translation>新的 .BIN 文件不会保留任何内容；原有的文件保持不变。</translation>
    </message>
    <message>
        <source>Files are being uploaded to the fan and a video is being decoded. Stop both and quit?

</source>
        <translation>正在向风扇上传文件，同时正在解码视频。全部停止并退出吗？

</translation>
    </message>
    <message>
        <source>Files are being uploaded to the fan. Stop the upload and quit?

</source>
        <translation>正在向风扇上传文件。停止上传并退出吗？

</translation>
    </message>
    <message>
        <source>A video is being decoded. Stop decoding and quit?

</source>
        <translation>正在解码视频。停止解码并退出吗？

</translation>
    </message>
    <message>
        <source>Stop decoding this video?

Nothing of the new .BIN file is kept; the files that were there before stay as they were.</source>
        <translation>停止解码此视频吗？

新的 .BIN 文件不会保留任何内容；原有的文件保持不变。</translation>
    </message>
    <message>
        <source>Stop decoding</source>
        <translation>停止解码</translation>
    </message>
    <message>
        <source>Files are being uploaded to the fan and a video is being made from pictures. Stop both and quit?

</source>
        <translation>正在向风扇上传文件，并正在用图片制作视频。全部停止并退出吗？

</translation>
    </message>
    <message>
        <source>A video is being made from pictures. Stop making it and quit?

</source>
        <translation>正在用图片制作视频。停止制作并退出吗？

</translation>
    </message>
</context>
<context>
    <name>UploadStoryText</name>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 分 %2 秒</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 小时</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 小时 %2 分</translation>
    </message>
    <message>
        <source>file %1 of %2, %3 of %4 MB, about %5 left</source>
        <translation>第 %1 个文件，共 %2 个，%3 / %4 MB，约剩 %5</translation>
    </message>
    <message>
        <source>file %1 of %2, %3 of %4 MB</source>
        <translation>第 %1 个文件，共 %2 个，%3 / %4 MB</translation>
    </message>
</context>
<context>
    <name>talveros</name>
    <message>
        <source>Finished.</source>
        <translation>完成。</translation>
    </message>
    <message>
        <source>Cancle the decoding!</source>
        <translation>已取消解码！</translation>
    </message>
    <message>
        <source>Cancle decoding!</source>
        <translation>已取消解码！</translation>
    </message>
    <message>
        <source>Failed to open the video!</source>
        <translation>无法打开视频！</translation>
    </message>
    <message>
        <source>Failed to create the output file!</source>
        <translation>无法创建输出文件！</translation>
    </message>
    <message>
        <source>Failed to write the output file: </source>
        <translation>无法写入输出文件：</translation>
    </message>
    <message>
        <source>Failed to decode the video!</source>
        <translation>无法解码视频！</translation>
    </message>
    <message>
        <source>The video has no sound, so no .mp3 is made.</source>
        <translation>该视频没有声音，因此不生成 .mp3 文件。</translation>
    </message>
    <message>
        <source>Decode video</source>
        <translation>解码视频</translation>
    </message>
    <message>
        <source>Decode Video</source>
        <translation>解码视频</translation>
    </message>
    <message>
        <source>Start decoding</source>
        <translation>开始解码</translation>
    </message>
    <message>
        <source>Stop decoding</source>
        <translation>停止解码</translation>
    </message>
    <message>
        <source>Please input the file name saved after decoding!</source>
        <translation>请输入解码后保存的文件名！</translation>
    </message>
    <message>
        <source>The file name length must not exceed 100!</source>
        <translation>文件名长度不能超过 100！</translation>
    </message>
    <message>
        <source>The file name must not contain &quot;/&quot;!</source>
        <translation>文件名不能包含“/”！</translation>
    </message>
    <message>
        <source>The file name must not contain &quot;\&quot;!</source>
        <translation>文件名不能包含“\”！</translation>
    </message>
    <message>
        <source>The file name must not contain &quot;..&quot; or end with &quot;.&quot;!</source>
        <translation>文件名不能包含“..”，也不能以“.”结尾！</translation>
    </message>
    <message>
        <source>The file name must not contain control characters!</source>
        <translation>文件名不能包含控制字符！</translation>
    </message>
    <message>
        <source>The file name must only use characters of code page 936 (GBK), which the fan stores: no emoji!</source>
        <translation>文件名只能使用风扇所存储的 936 代码页（GBK）中的字符：不能使用表情符号！</translation>
    </message>
    <message>
        <source>Please input file name and select decoding mode</source>
        <translation>请输入文件名并选择解码模式</translation>
    </message>
    <message>
        <source>Please input file name：</source>
        <translation>请输入文件名：</translation>
    </message>
    <message>
        <source>Please select the file to be decoded</source>
        <translation>请选择要解码的文件</translation>
    </message>
    <message>
        <source>Please set the range of video</source>
        <translation>请设置视频范围</translation>
    </message>
    <message>
        <source>The video is being decoding</source>
        <translation>正在解码视频</translation>
    </message>
    <message>
        <source>Not connected to the device network,unable to operate!</source>
        <translation>未连接到设备网络，无法操作！</translation>
    </message>
    <message>
        <source>Lost connection!</source>
        <translation>连接已断开！</translation>
    </message>
    <message>
        <source>Connected already!</source>
        <translation>已经连接！</translation>
    </message>
    <message>
        <source>Unconnected!</source>
        <translation>未连接！</translation>
    </message>
    <message>
        <source>Format the fan&apos;s card?

Every file on it is erased: all videos and their sound. This cannot be undone.</source>
        <translation>格式化风扇的存储卡吗？

卡上的所有文件都将被删除：所有视频及其声音。此操作无法撤消。</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式化</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>Unconnected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Asking for device config</source>
        <translation>正在获取设备配置</translation>
    </message>
    <message>
        <source>Filed to get device config</source>
        <translation>获取设备配置失败</translation>
    </message>
    <message>
        <source>XX</source>
        <translation>XX</translation>
    </message>
    <message>
        <source>Trying to connect to the network of device...</source>
        <translation>正在尝试连接设备网络……</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>Has been connected to the network of device,asking for video list...</source>
        <translation>已连接到设备网络，正在获取视频列表……</translation>
    </message>
    <message>
        <source>The selected device type does not match the connected device type and has been switched to the connected device type.</source>
        <translation>所选设备类型与已连接的设备类型不符，已切换为已连接的设备类型。</translation>
    </message>
    <message>
        <source>The config of WIFI has been modified successfully. Please reconnect the device to WIFI</source>
        <translation>WIFI 配置已修改成功。请重新连接设备的 WIFI</translation>
    </message>
    <message>
        <source>5-30(S)!</source>
        <translation>5-30（秒）！</translation>
    </message>
    <message>
        <source>Succeed.</source>
        <translation>成功。</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>List loop</source>
        <translation>列表循环</translation>
    </message>
    <message>
        <source>Last one</source>
        <translation>上一个</translation>
    </message>
    <message>
        <source>Next one</source>
        <translation>下一个</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>播放/暂停</translation>
    </message>
    <message>
        <source>Single loop</source>
        <translation>单曲循环</translation>
    </message>
    <message>
        <source>CW adjust</source>
        <translation>顺时针调整</translation>
    </message>
    <message>
        <source>CCW adjust</source>
        <translation>逆时针调整</translation>
    </message>
    <message>
        <source>On/Off</source>
        <translation>开/关</translation>
    </message>
    <message>
        <source>Brightness+</source>
        <translation>亮度+</translation>
    </message>
    <message>
        <source>Brightness-</source>
        <translation>亮度-</translation>
    </message>
    <message>
        <source>Clear Cache</source>
        <translation>清除缓存</translation>
    </message>
    <message>
        <source>Format Disk</source>
        <translation>格式化磁盘</translation>
    </message>
    <message>
        <source>Play all the fan&apos;s videos one after another, over and over</source>
        <translation>依次循环播放风扇上的所有视频</translation>
    </message>
    <message>
        <source>Play the previous video</source>
        <translation>播放上一个视频</translation>
    </message>
    <message>
        <source>Play the next video</source>
        <translation>播放下一个视频</translation>
    </message>
    <message>
        <source>Pause the picture, or play on</source>
        <translation>暂停画面，或继续播放</translation>
    </message>
    <message>
        <source>Play the current video over and over</source>
        <translation>循环播放当前视频</translation>
    </message>
    <message>
        <source>Turn the picture clockwise</source>
        <translation>顺时针旋转画面</translation>
    </message>
    <message>
        <source>Turn the picture counter-clockwise</source>
        <translation>逆时针旋转画面</translation>
    </message>
    <message>
        <source>Switch the fan&apos;s picture on or off</source>
        <translation>打开或关闭风扇的画面</translation>
    </message>
    <message>
        <source>Make the picture brighter</source>
        <translation>调亮画面</translation>
    </message>
    <message>
        <source>Make the picture dimmer</source>
        <translation>调暗画面</translation>
    </message>
    <message>
        <source>Clear the fan&apos;s cache</source>
        <translation>清除风扇的缓存</translation>
    </message>
    <message>
        <source>Erase every file on the fan&apos;s card (asks first)</source>
        <translation>删除风扇存储卡上的所有文件（会先询问）</translation>
    </message>
    <message>
        <source>Connect to the fan; the caption says whether it is connected</source>
        <translation>连接风扇；按钮文字显示是否已连接</translation>
    </message>
    <message>
        <source>Drop the link to the fan and stop reconnecting</source>
        <translation>断开与风扇的连接并停止重新连接</translation>
    </message>
    <message>
        <source>Convert a video into the fan&apos;s format (.BIN with its .mp3 sound); press again to start decoding the chosen circle, and once more to stop</source>
        <translation>将视频转换为风扇的格式（.BIN 及其 .mp3 声音）；再按一次开始解码所选圆形区域，再按一次停止</translation>
    </message>
    <message>
        <source>Send .BIN files (and their sound) to the fan&apos;s card; press again to cancel</source>
        <translation>将 .BIN 文件（及其声音）发送到风扇的存储卡；再按一次取消</translation>
    </message>
    <message>
        <source>Change the name and the password of the fan&apos;s Wi-Fi network</source>
        <translation>更改风扇 Wi-Fi 网络的名称和密码</translation>
    </message>
    <message>
        <source>Tell the fan how many seconds (5 to 30) to show each still picture</source>
        <translation>设置风扇显示每张静态图片的秒数（5 到 30）</translation>
    </message>
    <message>
        <source>Fan videos(*.BIN)|*.BIN|All files(*.*)|*.*|</source>
        <translation>风扇视频(*.BIN)|*.BIN|所有文件(*.*)|*.*|</translation>
    </message>
    <message>
        <source>TALVEROS host</source>
        <translation>TALVEROS 主机</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <source>Wi-Fi config</source>
        <translation>Wi-Fi 配置</translation>
    </message>
    <message>
        <source>How long the picture play</source>
        <translation>图片播放时长</translation>
    </message>
    <message>
        <source>Input 5-30(S)</source>
        <translation>输入5-30秒</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>The file to be decoded All Files(*.*)|*.*|</source>
        <translation>要解码的文件 所有文件(*.*)|*.*|</translation>
    </message>
    <message>
        <source>TALVEROS</source>
        <translation>TALVEROS</translation>
    </message>
    <message>
        <source>关于 TALVEROS(&amp;A)...</source>
        <translation>关于 TALVEROS(&amp;A)...</translation>
    </message>
    <message>
        <source>关于 TALVEROS</source>
        <translation>关于 TALVEROS</translation>
    </message>
    <message>
        <source>TALVEROS，版本 1.0</source>
        <translation>TALVEROS，版本 1.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Please select the device type</source>
        <translation>请选择设备类型</translation>
    </message>
    <message>
        <source>Device types：</source>
        <translation>设备类型：</translation>
    </message>
    <message>
        <source>Revise WIFI information</source>
        <translation>修改 WIFI 信息</translation>
    </message>
    <message>
        <source>Input password:</source>
        <translation>输入密码：</translation>
    </message>
    <message>
        <source>Inupt new name:</source>
        <translation>输入新名称：</translation>
    </message>
    <message>
        <source>New password：</source>
        <translation>新密码：</translation>
    </message>
    <message>
        <source>Confirm password：</source>
        <translation>确认密码：</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Colorful</source>
        <translation>彩色</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>高亮</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>命名管道</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>设备</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>套接字</translation>
    </message>
    <message>
        <source>Failed to open the file!</source>
        <translation>无法打开文件！</translation>
    </message>
    <message>
        <source>Cancle uploding!</source>
        <translation>已取消上传！</translation>
    </message>
    <message>
        <source>Failed to connect to the device network!</source>
        <translation>无法连接到设备网络！</translation>
    </message>
    <message>
        <source>Network disconnected, failed to upload the file!</source>
        <translation>网络已断开，文件上传失败！</translation>
    </message>
    <message>
        <source>The device gave a reply that could not be understood, failed to upload the file!</source>
        <translation>设备的回复无法识别，文件上传失败！</translation>
    </message>
    <message>
        <source>SD card error!</source>
        <translation>SD 卡错误！</translation>
    </message>
    <message>
        <source>Other device is uploading, please try again later!</source>
        <translation>其他设备正在上传，请稍后再试！</translation>
    </message>
    <message>
        <source>All rights reserved!</source>
        <translation>设备拒绝了该文件！</translation>
    </message>
    <message>
        <source>System busy, please try again later!</source>
        <translation>系统繁忙，请稍后再试！</translation>
    </message>
    <message>
        <source>Uplode file(s)</source>
        <translation>上传文件</translation>
    </message>
    <message>
        <source>Cancle uploding</source>
        <translation>取消上传</translation>
    </message>
    <message>
        <source>传输锁定</source>
        <translation>传输锁定</translation>
    </message>
    <message>
        <source>取消上传</source>
        <translation>取消上传</translation>
    </message>
    <message>
        <source>音频上传失败</source>
        <translation>音频上传失败</translation>
    </message>
    <message>
        <source>The current uploading is locked and cannot be cancelled!</source>
        <translation>当前上传已锁定，无法取消！</translation>
    </message>
    <message>
        <source>Not connected to the device network,unable to upload!</source>
        <translation>未连接到设备网络，无法上传！</translation>
    </message>
    <message>
        <source>Please select the file to be uploaded!</source>
        <translation>请选择要上传的文件！</translation>
    </message>
    <message>
        <source>The file to be uploaded(*.BIN)|*.BIN|All files(*.*)|*.*|</source>
        <translation>要上传的文件(*.BIN)|*.BIN|所有文件(*.*)|*.*|</translation>
    </message>
    <message>
        <source>All selected files have been uploaded.</source>
        <translation>所选文件已全部上传。</translation>
    </message>
    <message>
        <source>%1 is not a regular file; only files can be uploaded.</source>
        <translation>%1 不是普通文件；只能上传文件。</translation>
    </message>
    <message>
        <source>%1 is %2, not a file; only files can be uploaded.</source>
        <translation>%1 是%2，不是文件；只能上传文件。</translation>
    </message>
    <message>
        <source>Failed to open the file!
%1: %2</source>
        <translation>无法打开文件！
%1：%2</translation>
    </message>
    <message>
        <source>Failed to read the file!
%1: %2</source>
        <translation>无法读取文件！
%1：%2</translation>
    </message>
    <message>
        <source>Failed to read the file!
%1 became shorter while it was sent: it ended after %2 of %3 bytes. The device keeps nothing of it.</source>
        <translation>无法读取文件！
%1 在发送过程中变短了：它在 %3 字节中的第 %2 字节处结束。设备不会保留它的任何内容。</translation>
    </message>
    <message>
        <source>Failed to upload the file!
%1 changed while it was sent: it had %2 bytes when its upload began and has %3 now. The device keeps nothing of it; upload it again once it is complete.</source>
        <translation>文件上传失败！
%1 在发送过程中发生了变化：开始上传时为 %2 字节，现在为 %3 字节。设备不会保留它的任何内容；请在文件完整后重新上传。</translation>
    </message>
    <message>
        <source>Cannot upload %1: the file is empty (0 bytes), so it holds no video. Nothing was sent.</source>
        <translation>无法上传 %1：文件为空（0 字节），不包含视频。未发送任何内容。</translation>
    </message>
    <message>
        <source>%1 is %2 bytes, which is no whole number of the %3-byte frames of the fan&apos;s model (%4): it may have been made for another model, or be cut short. It is uploaded all the same.</source>
        <translation>%1 有 %2 字节，不是该风扇型号（%4）每帧 %3 字节的整数倍：它可能是为其他型号制作的，或者不完整。仍会照常上传。</translation>
    </message>
    <message>
        <source>Cannot upload &quot;%1&quot;: the device writes file names in the GBK code page (CP936), which has no character for some in this name (emoji, for one). Rename the file and upload it again.</source>
        <translation>无法上传“%1”：设备以 GBK 代码页（CP936）保存文件名，而该代码页缺少此名称中的某些字符（例如表情符号）。请重命名文件后重新上传。</translation>
    </message>
    <message>
        <source>Cannot upload &quot;%1&quot;: its name is longer than the device takes (at most %2 bytes in the GBK code page). Rename the file and upload it again.</source>
        <translation>无法上传“%1”：文件名超过设备允许的长度（GBK 代码页中最多 %2 字节）。请重命名文件后重新上传。</translation>
    </message>
    <message>
        <source>Network disconnected, failed to upload the file!
The device did not confirm the end of &quot;%1&quot; within %2: it may have stopped reading, and may not have stored the file.</source>
        <translation>网络已断开，文件上传失败！
设备未在 %2 内确认“%1”已接收完毕：它可能已停止读取，也可能没有保存该文件。</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Audio version</source>
        <translation>音频版本</translation>
    </message>
    <message>
        <source>Sleeping</source>
        <translation>休眠中</translation>
    </message>
    <message>
        <source>Brightness: high</source>
        <translation>亮度：高</translation>
    </message>
    <message>
        <source>Brightness: medium</source>
        <translation>亮度：中</translation>
    </message>
    <message>
        <source>Brightness: low</source>
        <translation>亮度：低</translation>
    </message>
    <message>
        <source>list loop</source>
        <translation>列表循环</translation>
    </message>
    <message>
        <source>single loop</source>
        <translation>单曲循环</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>playing</source>
        <translation>播放中</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>blades</source>
        <translation>叶片</translation>
    </message>
    <message>
        <source>Unlisted model</source>
        <translation>未列出的型号</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>正确</translation>
    </message>
    <message>
        <source>Incorrect</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>8-16 characters</source>
        <translation>8-16 个字符</translation>
    </message>
    <message>
        <source>Password mistake!</source>
        <translation>密码错误！</translation>
    </message>
    <message>
        <source>Wi-Fi name length error!</source>
        <translation>Wi-Fi 名称长度错误！</translation>
    </message>
    <message>
        <source>Wi-Fi password length error!</source>
        <translation>Wi-Fi 密码长度错误！</translation>
    </message>
    <message>
        <source>Wi-Fi password confirmation error!</source>
        <translation>Wi-Fi 密码确认错误！</translation>
    </message>
    <message>
        <source>Failed to write the output file: %1</source>
        <translation>无法写入输出文件：%1</translation>
    </message>
    <message>
        <source>The video ended early: %1 of the %2 frames its file announces could be read.</source>
        <translation>视频提前结束：文件声明的 %2 帧中只能读取 %1 帧。</translation>
    </message>
    <message>
        <source>The video ended early: %1 of the %2 frames its file announces could be read. The reader stopped: %3.</source>
        <translation>视频提前结束：文件声明的 %2 帧中只能读取 %1 帧。读取器停止原因：%3。</translation>
    </message>
    <message>
        <source>%1 was made with an earlier video: it is kept as %2, so that no upload sends it with the new %3.</source>
        <translation>%1 是用之前的视频生成的：它已保留为 %2，以免上传时与新的 %3 一起发送。</translation>
    </message>
    <message>
        <source>ffmpeg wrote no sound</source>
        <translation>ffmpeg 没有写出声音</translation>
    </message>
    <message>
        <source>ffmpeg ended with status %1</source>
        <translation>ffmpeg 以状态 %1 结束</translation>
    </message>
    <message>
        <source>ffmpeg was ended by signal %1</source>
        <translation>ffmpeg 被信号 %1 终止</translation>
    </message>
    <message>
        <source>Disconnected. Press Connect to connect again.</source>
        <translation>已断开连接。按“连接”重新连接。</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>已断开</translation>
    </message>
    <message>
        <source>no frame could be read from the video</source>
        <translation>视频中读不出任何一帧</translation>
    </message>
    <message>
        <source>no frame could be read from the video (%1)</source>
        <translation>视频中读不出任何一帧（%1）</translation>
    </message>
    <message>
        <source>no sound companion (%1); the .BIN is made without it</source>
        <translation>没有配套声音（%1）；.BIN 在无声音的情况下生成</translation>
    </message>
    <message>
        <source>its output %1 is that of %2 too</source>
        <translation>其输出 %1 与 %2 的输出相同</translation>
    </message>
    <message>
        <source>No video on the fan yet.

Decode a video with the decode button, drop .BIN files here to upload them, or drop pictures to make a video of them.</source>
        <translation>风扇上还没有视频。

用解码按钮解码一个视频，将 .BIN 文件拖放到这里上传，或拖放图片制作视频。</translation>
    </message>
</context>
<context>
    <name>talveros::MainWindow</name>
    <message>
        <source>Preview on fan...</source>
        <translation>在风扇上预览……</translation>
    </message>
    <message>
        <source>Please select the file to be previewed</source>
        <translation>请选择要预览的文件</translation>
    </message>
    <message>
        <source>Names come from the files</source>
        <translation>名称取自文件</translation>
    </message>
    <message>
        <source>%1 of %2 videos decoded.</source>
        <translation>已解码 %2 个视频中的 %1 个。</translation>
    </message>
    <message>
        <source>Made:</source>
        <translation>已生成：</translation>
    </message>
    <message>
        <source>Not made:</source>
        <translation>未生成：</translation>
    </message>
    <message>
        <source>Upload them</source>
        <translation>上传它们</translation>
    </message>
    <message>
        <source>Decoding: %1</source>
        <translation>正在解码：%1</translation>
    </message>
    <message>
        <source>Stop all</source>
        <translation>全部停止</translation>
    </message>
    <message>
        <source>Keep decoding</source>
        <translation>继续解码</translation>
    </message>
    <message>
        <source>Delete %1 from the fan&apos;s card?

It cannot be undone.</source>
        <translation>要从风扇存储卡删除 %1 吗？

此操作无法撤销。</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>不再询问</translation>
    </message>
    <message>
        <source>Compose from pictures...</source>
        <translation>用图片制作……</translation>
    </message>
</context>
<context>
    <name>talveros::QtDecodeUi</name>
    <message>
        <source>No .mp3 sound companion was made (%1); the .BIN file is made without it.</source>
        <translation>未生成 .mp3 声音文件（%1）；.BIN 文件将不带声音生成。</translation>
    </message>
    <message>
        <source>Preview on fan</source>
        <translation>在风扇上预览</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>Made: %1</source>
        <translation>已生成：%1</translation>
    </message>
</context>
<context>
    <name>talveros::UploadEndBox</name>
    <message>
        <source>Send the rest</source>
        <translation>发送其余文件</translation>
    </message>
    <message>
        <source>On the fan&apos;s card:</source>
        <translation>已在风扇存储卡上：</translation>
    </message>
    <message>
        <source>Sent to the fan&apos;s card:</source>
        <translation>已发送到风扇存储卡：</translation>
    </message>
    <message>
        <source>Not on the card:</source>
        <translation>不在存储卡上：</translation>
    </message>
    <message>
        <source>Not sent:</source>
        <translation>未发送：</translation>
    </message>
    <message>
        <source>Not sent, the card keeps its earlier copy:</source>
        <translation>未发送（存储卡保留原有版本）：</translation>
    </message>
    <message>
        <source>Once the fan is there, Send the rest uploads only the files not sent.</source>
        <translation>风扇重新连接后，“发送其余文件”只上传未发送的文件。</translation>
    </message>
</context>
<context>
    <name>talveros::ui::ComposeDialog</name>
    <message>
        <source>Compose from pictures</source>
        <translation>用图片制作</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>Made %1: %2 frames (%3 s) for fan type %4.</source>
        <translation>已生成 %1：%2 帧（%3 秒），风扇类型 %4。</translation>
    </message>
    <message>
        <source>The earlier sound beside it was made for other pictures: it is now %1, so that no upload sends it with the new video.</source>
        <translation>旁边原有的声音是为其他画面制作的：已改名为 %1，以免与新视频一起上传。</translation>
    </message>
    <message>
        <source>%1 frames, %2 s at 12 frames a second.</source>
        <translation>%1 帧，每秒 12 帧，共 %2 秒。</translation>
    </message>
    <message>
        <source>Compose</source>
        <translation>制作</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>添加……</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>上移</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>下移</translation>
    </message>
    <message>
        <source>One after another (a slideshow)</source>
        <translation>依次播放（幻灯片）</translation>
    </message>
    <message>
        <source> s each</source>
        <translation> 秒/张</translation>
    </message>
    <message>
        <source> s fade</source>
        <translation> 秒渐变</translation>
    </message>
    <message>
        <source> turns a second</source>
        <translation> 圈/秒</translation>
    </message>
    <message>
        <source>Positive turns clockwise as the fan shows it, negative anticlockwise.</source>
        <translation>正数按风扇显示顺时针转，负数逆时针转。</translation>
    </message>
    <message>
        <source>Pulse up to</source>
        <translation>缩放至</translation>
    </message>
    <message>
        <source> times the size</source>
        <translation> 倍大小</translation>
    </message>
    <message>
        <source> s a breath</source>
        <translation> 秒一次</translation>
    </message>
    <message>
        <source>Fit: the whole picture in the circle</source>
        <translation>适应：整张图片在圆内</translation>
    </message>
    <message>
        <source>Fill: the circle covered, the rest cut</source>
        <translation>填充：铺满圆，超出部分裁掉</translation>
    </message>
    <message>
        <source>Spin:</source>
        <translation>旋转：</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>A line of text</source>
        <translation>一行文字</translation>
    </message>
    <message>
        <source> px</source>
        <translation> 像素</translation>
    </message>
    <message>
        <source>Size: auto</source>
        <translation>大小：自动</translation>
    </message>
    <message>
        <source>Colour...</source>
        <translation>颜色……</translation>
    </message>
    <message>
        <source> px outline</source>
        <translation> 像素描边</translation>
    </message>
    <message>
        <source>Round the ring</source>
        <translation>沿圆环</translation>
    </message>
    <message>
        <source>Scrolling across</source>
        <translation>横向滚动</translation>
    </message>
    <message>
        <source>Fixed at</source>
        <translation>固定在</translation>
    </message>
    <message>
        <source> px a second</source>
        <translation> 像素/秒</translation>
    </message>
    <message>
        <source>Positive scrolls to the left, negative to the right.</source>
        <translation>正数向左滚动，负数向右滚动。</translation>
    </message>
    <message>
        <source>x </source>
        <translation>x </translation>
    </message>
    <message>
        <source>y </source>
        <translation>y </translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Auto: the slides once round, else 10 s</source>
        <translation>自动：幻灯片播放一轮，否则 10 秒</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>时长：</translation>
    </message>
    <message>
        <source>No sound</source>
        <translation>无声音</translation>
    </message>
    <message>
        <source>...</source>
        <translation>……</translation>
    </message>
    <message>
        <source>Sound:</source>
        <translation>声音：</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>模式：</translation>
    </message>
    <message>
        <source>Write to:</source>
        <translation>保存到：</translation>
    </message>
    <message>
        <source>The slideshow</source>
        <translation>幻灯片</translation>
    </message>
    <message>
        <source>The selected picture</source>
        <translation>所选图片</translation>
    </message>
    <message>
        <source>Please select the pictures</source>
        <translation>请选择图片</translation>
    </message>
    <message>
        <source>Pictures (%1)</source>
        <translation>图片 (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
    <message>
        <source>Please select the sound</source>
        <translation>请选择声音</translation>
    </message>
    <message>
        <source>Sound (*.mp3 *.wav *.ogg *.m4a *.aac *.flac)</source>
        <translation>声音 (*.mp3 *.wav *.ogg *.m4a *.aac *.flac)</translation>
    </message>
    <message>
        <source>Where to write the video</source>
        <translation>视频保存位置</translation>
    </message>
    <message>
        <source>Fan videos (*.BIN)</source>
        <translation>风扇视频 (*.BIN)</translation>
    </message>
    <message>
        <source>Add a picture, or tick Text and type one.</source>
        <translation>请添加图片，或勾选“文字”并输入文字。</translation>
    </message>
    <message>
        <source>Say where to write the video: a .BIN file.</source>
        <translation>请指定视频的保存位置：一个 .BIN 文件。</translation>
    </message>
    <message>
        <source>The file to write is a .BIN file (the fan plays .BIN files), not %1.</source>
        <translation>保存的文件须为 .BIN 文件（风扇播放 .BIN 文件），而不是 %1。</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>文件夹 %1 不存在。</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 是一个文件夹。</translation>
    </message>
    <message>
        <source>Cannot read the sound %1: no such file.</source>
        <translation>无法读取声音 %1：文件不存在。</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Stopped: nothing was written; the files that were there before are as they were.</source>
        <translation>已停止：未写入任何文件；原有文件保持不变。</translation>
    </message>
    <message>
        <source>%1 was not made: %2</source>
        <translation>%1 未生成：%2</translation>
    </message>
</context>
<context>
    <name>talveros::ui::ComposeLiveView</name>
    <message>
        <source>On the fan</source>
        <translation>风扇上的效果</translation>
    </message>
    <message>
        <source>Type %1, %2 pixels a blade</source>
        <translation>类型 %1，每片 %2 像素</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
</context>
<context>
    <name>talveros::ui::DecodeProgressWindow</name>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 frames (the video does not say how many are to come)</source>
        <translation>%1 帧（视频未注明总帧数）</translation>
    </message>
    <message>
        <source>%1 of %2 frames, %3%</source>
        <translation>第 %1 / %2 帧，%3%</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>，约剩 %1</translation>
    </message>
</context>
<context>
    <name>talveros::ui::DecodeQueueView</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Decode this video with the circle chosen</source>
        <translation>用所选圆形区域解码此视频</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>Choose the circle of %1 in a preview instead of the default one</source>
        <translation>在预览中为 %1 选择圆形区域，而不使用默认区域</translation>
    </message>
    <message>
        <source>Decoding %1 videos, each named after its file and cut with the default circle unless you choose its region.</source>
        <translation>正在解码 %1 个视频，每个视频以其文件命名，除非您选择区域，否则使用默认圆形区域裁剪。</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>正在停止……</translation>
    </message>
    <message>
        <source>Choose region…</source>
        <translation>选择区域…</translation>
    </message>
    <message>
        <source>Waits for its region</source>
        <translation>等待选择区域</translation>
    </message>
    <message>
        <source>Choosing its region</source>
        <translation>正在选择区域</translation>
    </message>
    <message>
        <source>Choose the region of %1; the other videos go on underneath.</source>
        <translation>请选择 %1 的区域；其他视频在后台继续。</translation>
    </message>
    <message>
        <source>Decoding</source>
        <translation>正在解码</translation>
    </message>
    <message>
        <source>Made</source>
        <translation>已生成</translation>
    </message>
    <message>
        <source>Skipped: %1</source>
        <translation>已跳过：%1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>未开始</translation>
    </message>
    <message>
        <source>%1 of %2 ended</source>
        <translation>%2 个中已结束 %1 个</translation>
    </message>
    <message>
        <source>Stop all %1 videos?</source>
        <translation>停止全部 %1 个视频？</translation>
    </message>
</context>
<context>
    <name>talveros::ui::FanViewPlayer</name>
    <message>
        <source>Preview on fan</source>
        <translation>在风扇上预览</translation>
    </message>
    <message>
        <source>Cannot preview %1: %2.</source>
        <translation>无法预览 %1：%2。</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, not a whole number of frames of type %3 (%4 frames and %5 bytes over): was it made for another type?</source>
        <translation>%1 有 %2 字节，不是类型 %3 的整数帧（%4 帧，多出 %5 字节）：它是为其他类型制作的吗？</translation>
    </message>
    <message>
        <source>%1 holds no frame.</source>
        <translation>%1 不包含任何帧。</translation>
    </message>
    <message>
        <source>Preview on fan - %1</source>
        <translation>在风扇上预览 - %1</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Frame - / %1</source>
        <translation>帧 - / %1</translation>
    </message>
    <message>
        <source>Frame %1 / %2  %3:%4</source>
        <translation>帧 %1 / %2  %3:%4</translation>
    </message>
</context>
<context>
    <name>talveros::ui::RegionPreview</name>
    <message>
        <source>Drag to move the circle, turn the wheel to resize it, then press “%1”.</source>
        <translation>拖动以移动圆形，滚动滚轮调整大小，然后按“%1”。</translation>
    </message>
    <message>
        <source>On the fan</source>
        <translation>风扇上</translation>
    </message>
    <message>
        <source>%1 pixels a blade, %2 lines a turn</source>
        <translation>每片叶片 %1 像素，每圈 %2 线</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>End this decode without writing a file (Escape)</source>
        <translation>结束本次解码，不写入文件（Esc）</translation>
    </message>
</context>
</TS>
