<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>CloseQuestion</name>
    <message>
        <source>Stop and quit</source>
        <translation>Stop and quit</translation>
    </message>
    <message>
        <source>Keep working</source>
        <translation>Keep working</translation>
    </message>
    <message>
        <source>The fan keeps nothing of the file being sent; the files sent before it stay.</source>
        <translation>The fan keeps nothing of the file being sent; the files sent before it stay.</translation>
    </message>
    <message>
        <source>Nothing of the new .BIN file is kept; the files that were there before stay as they were.</source>
        <translation>Nothing of the new .BIN file is kept; the files that were there before stay as they were.</translation>
    </message>
    <message>
        <source>Files are being uploaded to the fan and a video is being decoded. Stop both and quit?

</source>
        <translation>Files are being uploaded to the fan and a video is being decoded. Stop both and quit?

</translation>
    </message>
    <message>
        <source>Files are being uploaded to the fan. Stop the upload and quit?

</source>
        <translation>Files are being uploaded to the fan. Stop the upload and quit?

</translation>
    </message>
    <message>
        <source>A video is being decoded. Stop decoding and quit?

</source>
        <translation>A video is being decoded. Stop decoding and quit?

</translation>
    </message>
    <message>
        <source>Stop decoding this video?

Nothing of the new .BIN file is kept; the files that were there before stay as they were.</source>
        <translation>Stop decoding this video?

Nothing of the new .BIN file is kept; the files that were there before stay as they were.</translation>
    </message>
    <message>
        <source>Stop decoding</source>
        <translation>Stop decoding</translation>
    </message>
    <message>
        <source>Files are being uploaded to the fan and a video is being made from pictures. Stop both and quit?

</source>
        <translation>Files are being uploaded to the fan and a video is being made from pictures. Stop both and quit?

</translation>
    </message>
    <message>
        <source>A video is being made from pictures. Stop making it and quit?

</source>
        <translation>A video is being made from pictures. Stop making it and quit?

</translation>
    </message>
</context>
<context>
    <name>UploadStoryText</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 h</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>file %1 of %2, %3 of %4 MB, about %5 left</source>
        <translation>File %1 of %2, %3 of %4 MB, about %5 left</translation>
    </message>
    <message>
        <source>file %1 of %2, %3 of %4 MB</source>
        <translation>File %1 of %2, %3 of %4 MB</translation>
    </message>
</context>
<context>
    <name>talveros</name>
    <message>
        <source>Finished.</source>
        <translation>Finished.</translation>
    </message>
    <message>
        <source>Cancle the decoding!</source>
        <translation>Decoding cancelled.</translation>
    </message>
    <message>
        <source>Cancle decoding!</source>
        <translation>Decoding cancelled.</translation>
    </message>
    <message>
        <source>Failed to open the video!</source>
        <translation>Failed to open the video.</translation>
    </message>
    <message>
        <source>Failed to create the output file!</source>
        <translation>Failed to create the output file.</translation>
    </message>
    <message>
        <source>Failed to write the output file: </source>
        <translation>Failed to write the output file: </translation>
    </message>
    <message>
        <source>Failed to decode the video!</source>
        <translation>Failed to decode the video.</translation>
    </message>
    <message>
        <source>The video has no sound, so no .mp3 is made.</source>
        <translation>The video has no sound, so no .mp3 is made.</translation>
    </message>
    <message>
        <source>Decode video</source>
        <translation>Decode video</translation>
    </message>
    <message>
        <source>Decode Video</source>
        <translation>Decode video</translation>
    </message>
    <message>
        <source>Start decoding</source>
        <translation>Decode now</translation>
    </message>
    <message>
        <source>Stop decoding</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Please input the file name saved after decoding!</source>
        <translation>Please enter the name of the file to save after decoding.</translation>
    </message>
    <message>
        <source>The file name length must not exceed 100!</source>
        <translation>The file name must not be longer than 100 characters.</translation>
    </message>
    <message>
        <source>The file name must not contain &quot;/&quot;!</source>
        <translation>The file name must not contain &quot;/&quot;!</translation>
    </message>
    <message>
        <source>The file name must not contain &quot;\&quot;!</source>
        <translation>The file name must not contain &quot;\&quot;!</translation>
    </message>
    <message>
        <source>The file name must not contain &quot;..&quot; or end with &quot;.&quot;!</source>
        <translation>The file name must not contain &quot;..&quot; or end with &quot;.&quot;!</translation>
    </message>
    <message>
        <source>The file name must not contain control characters!</source>
        <translation>The file name must not contain control characters!</translation>
    </message>
    <message>
        <source>The file name must only use characters of code page 936 (GBK), which the fan stores: no emoji!</source>
        <translation>The file name must only use characters of code page 936 (GBK), which the fan stores: no emoji!</translation>
    </message>
    <message>
        <source>Please input file name and select decoding mode</source>
        <translation>Enter a file name and choose a decoding mode</translation>
    </message>
    <message>
        <source>Please input file name：</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>Please select the file to be decoded</source>
        <translation>Choose the video to decode</translation>
    </message>
    <message>
        <source>Please set the range of video</source>
        <translation>Choose the region of the video</translation>
    </message>
    <message>
        <source>The video is being decoding</source>
        <translation>Decoding the video</translation>
    </message>
    <message>
        <source>Not connected to the device network,unable to operate!</source>
        <translation>Not connected to the fan&apos;s network: cannot do this.</translation>
    </message>
    <message>
        <source>Lost connection!</source>
        <translation>The connection to the fan was lost.</translation>
    </message>
    <message>
        <source>Connected already!</source>
        <translation>Already connected.</translation>
    </message>
    <message>
        <source>Unconnected!</source>
        <translation>Not connected.</translation>
    </message>
    <message>
        <source>Format the fan&apos;s card?

Every file on it is erased: all videos and their sound. This cannot be undone.</source>
        <translation>Format the fan&apos;s card?

Every file on it is erased: all videos and their sound. This cannot be undone.</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Unconnected</source>
        <translation>Unconnected</translation>
    </message>
    <message>
        <source>Asking for device config</source>
        <translation>Asking the fan for its settings</translation>
    </message>
    <message>
        <source>Filed to get device config</source>
        <translation>Failed to get the fan&apos;s settings</translation>
    </message>
    <message>
        <source>XX</source>
        <translation>XX</translation>
    </message>
    <message>
        <source>Trying to connect to the network of device...</source>
        <translation>Trying to connect to the fan&apos;s network...</translation>
    </message>
    <message>
        <source>..</source>
        <translation>..</translation>
    </message>
    <message>
        <source>Has been connected to the network of device,asking for video list...</source>
        <translation>Connected to the fan&apos;s network, asking for the video list...</translation>
    </message>
    <message>
        <source>The selected device type does not match the connected device type and has been switched to the connected device type.</source>
        <translation>The selected fan model does not match the connected fan, so the program has switched to the connected fan&apos;s model.</translation>
    </message>
    <message>
        <source>The config of WIFI has been modified successfully. Please reconnect the device to WIFI</source>
        <translation>The Wi-Fi settings have been changed. Please connect to the fan&apos;s Wi-Fi again.</translation>
    </message>
    <message>
        <source>5-30(S)!</source>
        <translation>Enter 5 to 30 seconds.</translation>
    </message>
    <message>
        <source>Succeed.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>List loop</source>
        <translation>List loop</translation>
    </message>
    <message>
        <source>Last one</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Next one</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Play/Pause</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Single loop</source>
        <translation>Single loop</translation>
    </message>
    <message>
        <source>CW adjust</source>
        <translation>Turn CW</translation>
    </message>
    <message>
        <source>CCW adjust</source>
        <translation>Turn CCW</translation>
    </message>
    <message>
        <source>On/Off</source>
        <translation>On/Off</translation>
    </message>
    <message>
        <source>Brightness+</source>
        <translation>Brightness+</translation>
    </message>
    <message>
        <source>Brightness-</source>
        <translation>Brightness-</translation>
    </message>
    <message>
        <source>Clear Cache</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>Format Disk</source>
        <translation>Format card</translation>
    </message>
    <message>
        <source>Play all the fan&apos;s videos one after another, over and over</source>
        <translation>Play all the fan&apos;s videos one after another, over and over</translation>
    </message>
    <message>
        <source>Play the previous video</source>
        <translation>Play the previous video</translation>
    </message>
    <message>
        <source>Play the next video</source>
        <translation>Play the next video</translation>
    </message>
    <message>
        <source>Pause the picture, or play on</source>
        <translation>Pause the picture, or play on</translation>
    </message>
    <message>
        <source>Play the current video over and over</source>
        <translation>Play the current video over and over</translation>
    </message>
    <message>
        <source>Turn the picture clockwise</source>
        <translation>Turn the picture clockwise</translation>
    </message>
    <message>
        <source>Turn the picture counter-clockwise</source>
        <translation>Turn the picture counter-clockwise</translation>
    </message>
    <message>
        <source>Switch the fan&apos;s picture on or off</source>
        <translation>Switch the fan&apos;s picture on or off</translation>
    </message>
    <message>
        <source>Make the picture brighter</source>
        <translation>Make the picture brighter</translation>
    </message>
    <message>
        <source>Make the picture dimmer</source>
        <translation>Make the picture dimmer</translation>
    </message>
    <message>
        <source>Clear the fan&apos;s cache</source>
        <translation>Clear the fan&apos;s cache</translation>
    </message>
    <message>
        <source>Erase every file on the fan&apos;s card (asks first)</source>
        <translation>Erase every file on the fan&apos;s card (asks first)</translation>
    </message>
    <message>
        <source>Connect to the fan; the caption says whether it is connected</source>
        <translation>Connect to the fan; the caption says whether it is connected</translation>
    </message>
    <message>
        <source>Drop the link to the fan and stop reconnecting</source>
        <translation>Drop the link to the fan and stop reconnecting</translation>
    </message>
    <message>
        <source>Convert a video into the fan&apos;s format (.BIN with its .mp3 sound); press again to start decoding the chosen circle, and once more to stop</source>
        <translation>Convert a video into the fan&apos;s format (.BIN with its .mp3 sound); press again to start decoding the chosen circle, and once more to stop</translation>
    </message>
    <message>
        <source>Send .BIN files (and their sound) to the fan&apos;s card; press again to cancel</source>
        <translation>Send .BIN files (and their sound) to the fan&apos;s card; press again to cancel</translation>
    </message>
    <message>
        <source>Change the name and the password of the fan&apos;s Wi-Fi network</source>
        <translation>Change the name and the password of the fan&apos;s Wi-Fi network</translation>
    </message>
    <message>
        <source>Tell the fan how many seconds (5 to 30) to show each still picture</source>
        <translation>Tell the fan how many seconds (5 to 30) to show each still picture</translation>
    </message>
    <message>
        <source>Fan videos(*.BIN)|*.BIN|All files(*.*)|*.*|</source>
        <translation>Fan videos (*.BIN)|*.BIN|All files (*.*)|*.*|</translation>
    </message>
    <message>
        <source>TALVEROS host</source>
        <translation>TALVEROS host</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Wi-Fi config</source>
        <translation>Wi-Fi settings</translation>
    </message>
    <message>
        <source>How long the picture play</source>
        <translation>Picture play time</translation>
    </message>
    <message>
        <source>Input 5-30(S)</source>
        <translation>5-30 s</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>The file to be decoded All Files(*.*)|*.*|</source>
        <translation>Videos (*.*)|*.*|</translation>
    </message>
    <message>
        <source>TALVEROS</source>
        <translation>TALVEROS</translation>
    </message>
    <message>
        <source>关于 TALVEROS(&amp;A)...</source>
        <translation>&amp;About TALVEROS...</translation>
    </message>
    <message>
        <source>关于 TALVEROS</source>
        <translation>About TALVEROS</translation>
    </message>
    <message>
        <source>TALVEROS，版本 1.0</source>
        <translation>TALVEROS, version 1.0</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Please select the device type</source>
        <translation>Choose the fan model</translation>
    </message>
    <message>
        <source>Device types：</source>
        <translation>Fan models:</translation>
    </message>
    <message>
        <source>Revise WIFI information</source>
        <translation>Change the Wi-Fi settings</translation>
    </message>
    <message>
        <source>Input password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Inupt new name:</source>
        <translation>New name:</translation>
    </message>
    <message>
        <source>New password：</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>Confirm password：</source>
        <translation>Confirm password:</translation>
    </message>
    <message>
        <source>Cancle</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Colorful</source>
        <translation>Colorful</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>Common</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>a named pipe</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>Failed to open the file!</source>
        <translation>Failed to open the file.</translation>
    </message>
    <message>
        <source>Cancle uploding!</source>
        <translation>Upload cancelled.</translation>
    </message>
    <message>
        <source>Failed to connect to the device network!</source>
        <translation>Failed to connect to the fan&apos;s network.</translation>
    </message>
    <message>
        <source>Network disconnected, failed to upload the file!</source>
        <translation>The network was lost: the file was not uploaded.</translation>
    </message>
    <message>
        <source>The device gave a reply that could not be understood, failed to upload the file!</source>
        <translation>The fan gave a reply that could not be understood: the file was not uploaded.</translation>
    </message>
    <message>
        <source>SD card error!</source>
        <translation>The fan&apos;s SD card failed.</translation>
    </message>
    <message>
        <source>Other device is uploading, please try again later!</source>
        <translation>Another computer is uploading; please try again later.</translation>
    </message>
    <message>
        <source>All rights reserved!</source>
        <translation>The fan refused the file.</translation>
    </message>
    <message>
        <source>System busy, please try again later!</source>
        <translation>The fan is busy; please try again later.</translation>
    </message>
    <message>
        <source>Uplode file(s)</source>
        <translation>Upload files</translation>
    </message>
    <message>
        <source>Cancle uploding</source>
        <translation>Stop upload</translation>
    </message>
    <message>
        <source>传输锁定</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>取消上传</source>
        <translation>Stop upload</translation>
    </message>
    <message>
        <source>音频上传失败</source>
        <translation>Sound failed</translation>
    </message>
    <message>
        <source>The current uploading is locked and cannot be cancelled!</source>
        <translation>This upload cannot be cancelled now: its sound is being sent.</translation>
    </message>
    <message>
        <source>Not connected to the device network,unable to upload!</source>
        <translation>Not connected to the fan&apos;s network: cannot upload.</translation>
    </message>
    <message>
        <source>Please select the file to be uploaded!</source>
        <translation>Choose the files to upload</translation>
    </message>
    <message>
        <source>The file to be uploaded(*.BIN)|*.BIN|All files(*.*)|*.*|</source>
        <translation>Fan videos (*.BIN)|*.BIN|All files (*.*)|*.*|</translation>
    </message>
    <message>
        <source>All selected files have been uploaded.</source>
        <translation>All selected files have been uploaded.</translation>
    </message>
    <message>
        <source>%1 is not a regular file; only files can be uploaded.</source>
        <translation>%1 is not a regular file; only files can be uploaded.</translation>
    </message>
    <message>
        <source>%1 is %2, not a file; only files can be uploaded.</source>
        <translation>%1 is %2, not a file; only files can be uploaded.</translation>
    </message>
    <message>
        <source>Failed to open the file!
%1: %2</source>
        <translation>Failed to open the file.
%1: %2</translation>
    </message>
    <message>
        <source>Failed to read the file!
%1: %2</source>
        <translation>Failed to read the file.
%1: %2</translation>
    </message>
    <message>
        <source>Failed to read the file!
%1 became shorter while it was sent: it ended after %2 of %3 bytes. The device keeps nothing of it.</source>
        <translation>Failed to read the file.
%1 became shorter while it was sent: it ended after %2 of %3 bytes. The fan keeps nothing of it.</translation>
    </message>
    <message>
        <source>Failed to upload the file!
%1 changed while it was sent: it had %2 bytes when its upload began and has %3 now. The device keeps nothing of it; upload it again once it is complete.</source>
        <translation>Failed to upload the file.
%1 changed while it was sent: it had %2 bytes when its upload began and has %3 now. The fan keeps nothing of it; upload it again once it is complete.</translation>
    </message>
    <message>
        <source>Cannot upload %1: the file is empty (0 bytes), so it holds no video. Nothing was sent.</source>
        <translation>Cannot upload %1: the file is empty (0 bytes), so it holds no video. Nothing was sent.</translation>
    </message>
    <message>
        <source>%1 is %2 bytes, which is no whole number of the %3-byte frames of the fan&apos;s model (%4): it may have been made for another model, or be cut short. It is uploaded all the same.</source>
        <translation>%1 is %2 bytes, which is no whole number of the %3-byte frames of the fan&apos;s model (%4): it may have been made for another model, or be cut short. It is uploaded all the same.</translation>
    </message>
    <message>
        <source>Cannot upload &quot;%1&quot;: the device writes file names in the GBK code page (CP936), which has no character for some in this name (emoji, for one). Rename the file and upload it again.</source>
        <translation>Cannot upload &quot;%1&quot;: the device writes file names in the GBK code page (CP936), which has no character for some in this name (emoji, for one). Rename the file and upload it again.</translation>
    </message>
    <message>
        <source>Cannot upload &quot;%1&quot;: its name is longer than the device takes (at most %2 bytes in the GBK code page). Rename the file and upload it again.</source>
        <translation>Cannot upload &quot;%1&quot;: its name is longer than the device takes (at most %2 bytes in the GBK code page). Rename the file and upload it again.</translation>
    </message>
    <message>
        <source>Network disconnected, failed to upload the file!
The device did not confirm the end of &quot;%1&quot; within %2: it may have stopped reading, and may not have stored the file.</source>
        <translation>The network was lost: the file was not uploaded.
The fan did not confirm the end of &quot;%1&quot; within %2: it may have stopped reading, and may not have stored the file.</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Audio version</source>
        <translation>Audio version</translation>
    </message>
    <message>
        <source>Sleeping</source>
        <translation>Sleeping</translation>
    </message>
    <message>
        <source>Brightness: high</source>
        <translation>Brightness: high</translation>
    </message>
    <message>
        <source>Brightness: medium</source>
        <translation>Brightness: medium</translation>
    </message>
    <message>
        <source>Brightness: low</source>
        <translation>Brightness: low</translation>
    </message>
    <message>
        <source>list loop</source>
        <translation>list loop</translation>
    </message>
    <message>
        <source>single loop</source>
        <translation>single loop</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>paused</translation>
    </message>
    <message>
        <source>playing</source>
        <translation>playing</translation>
    </message>
    <message>
        <source>inch</source>
        <translation>inch</translation>
    </message>
    <message>
        <source>blades</source>
        <translation>blades</translation>
    </message>
    <message>
        <source>Unlisted model</source>
        <translation>Unlisted model</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>Correct</translation>
    </message>
    <message>
        <source>Incorrect</source>
        <translation>Incorrect</translation>
    </message>
    <message>
        <source>8-16 characters</source>
        <translation>8-16 characters</translation>
    </message>
    <message>
        <source>Password mistake!</source>
        <translation>Wrong password.</translation>
    </message>
    <message>
        <source>Wi-Fi name length error!</source>
        <translation>The Wi-Fi name is too short or too long.</translation>
    </message>
    <message>
        <source>Wi-Fi password length error!</source>
        <translation>The Wi-Fi password is too short or too long.</translation>
    </message>
    <message>
        <source>Wi-Fi password confirmation error!</source>
        <translation>The two new passwords differ.</translation>
    </message>
    <message>
        <source>Failed to write the output file: %1</source>
        <translation>Failed to write the output file: %1</translation>
    </message>
    <message>
        <source>The video ended early: %1 of the %2 frames its file announces could be read.</source>
        <translation>The video ended early: %1 of the %2 frames its file announces could be read.</translation>
    </message>
    <message>
        <source>The video ended early: %1 of the %2 frames its file announces could be read. The reader stopped: %3.</source>
        <translation>The video ended early: %1 of the %2 frames its file announces could be read. The reader stopped: %3.</translation>
    </message>
    <message>
        <source>%1 was made with an earlier video: it is kept as %2, so that no upload sends it with the new %3.</source>
        <translation>%1 was made with an earlier video: it is kept as %2, so that no upload sends it with the new %3.</translation>
    </message>
    <message>
        <source>ffmpeg wrote no sound</source>
        <translation>ffmpeg wrote no sound</translation>
    </message>
    <message>
        <source>ffmpeg ended with status %1</source>
        <translation>ffmpeg ended with status %1</translation>
    </message>
    <message>
        <source>ffmpeg was ended by signal %1</source>
        <translation>ffmpeg was ended by signal %1</translation>
    </message>
    <message>
        <source>Disconnected. Press Connect to connect again.</source>
        <translation>Disconnected. Press Connect to connect again.</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>no frame could be read from the video</source>
        <translation>no frame could be read from the video</translation>
    </message>
    <message>
        <source>no frame could be read from the video (%1)</source>
        <translation>no frame could be read from the video (%1)</translation>
    </message>
    <message>
        <source>no sound companion (%1); the .BIN is made without it</source>
        <translation>no sound companion (%1); the .BIN is made without it</translation>
    </message>
    <message>
        <source>its output %1 is that of %2 too</source>
        <translation>its output %1 is also the output of %2</translation>
    </message>
    <message>
        <source>No video on the fan yet.

Decode a video with the decode button, drop .BIN files here to upload them, or drop pictures to make a video of them.</source>
        <translation>No video on the fan yet.

Decode a video with the decode button, drop .BIN files here to upload them, or drop pictures to make a video of them.</translation>
    </message>
</context>
<context>
    <name>talveros::MainWindow</name>
    <message>
        <source>Preview on fan...</source>
        <translation>Preview on fan...</translation>
    </message>
    <message>
        <source>Please select the file to be previewed</source>
        <translation>Please select the file to be previewed</translation>
    </message>
    <message>
        <source>Names come from the files</source>
        <translation>Names come from the files</translation>
    </message>
    <message>
        <source>%1 of %2 videos decoded.</source>
        <translation>%1 of %2 videos decoded.</translation>
    </message>
    <message>
        <source>Made:</source>
        <translation>Made:</translation>
    </message>
    <message>
        <source>Not made:</source>
        <translation>Not made:</translation>
    </message>
    <message>
        <source>Upload them</source>
        <translation>Upload them</translation>
    </message>
    <message>
        <source>Decoding: %1</source>
        <translation>Decoding: %1</translation>
    </message>
    <message>
        <source>Stop all</source>
        <translation>Stop all</translation>
    </message>
    <message>
        <source>Keep decoding</source>
        <translation>Keep decoding</translation>
    </message>
    <message>
        <source>Delete %1 from the fan&apos;s card?

It cannot be undone.</source>
        <translation>Delete %1 from the fan&apos;s card?

This cannot be undone.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Do not ask again</source>
        <translation>Do not ask again</translation>
    </message>
    <message>
        <source>Compose from pictures...</source>
        <translation>Compose from pictures...</translation>
    </message>
</context>
<context>
    <name>talveros::QtDecodeUi</name>
    <message>
        <source>No .mp3 sound companion was made (%1); the .BIN file is made without it.</source>
        <translation>No .mp3 sound companion was made (%1); the .BIN file is made without it.</translation>
    </message>
    <message>
        <source>Preview on fan</source>
        <translation>Preview on fan</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Made: %1</source>
        <translation>Made: %1</translation>
    </message>
</context>
<context>
    <name>talveros::UploadEndBox</name>
    <message>
        <source>Send the rest</source>
        <translation>Send the rest</translation>
    </message>
    <message>
        <source>On the fan&apos;s card:</source>
        <translation>On the fan&apos;s card:</translation>
    </message>
    <message>
        <source>Sent to the fan&apos;s card:</source>
        <translation>Sent to the fan&apos;s card:</translation>
    </message>
    <message>
        <source>Not on the card:</source>
        <translation>Not on the card:</translation>
    </message>
    <message>
        <source>Not sent:</source>
        <translation>Not sent:</translation>
    </message>
    <message>
        <source>Not sent, the card keeps its earlier copy:</source>
        <translation>Not sent (the card keeps its earlier copy):</translation>
    </message>
    <message>
        <source>Once the fan is there, Send the rest uploads only the files not sent.</source>
        <translation>Once the fan is back, Send the rest uploads only the files that were not sent.</translation>
    </message>
</context>
<context>
    <name>talveros::ui::ComposeDialog</name>
    <message>
        <source>Compose from pictures</source>
        <translation>Compose from pictures</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Made %1: %2 frames (%3 s) for fan type %4.</source>
        <translation>Made %1: %2 frames (%3 s) for fan type %4.</translation>
    </message>
    <message>
        <source>The earlier sound beside it was made for other pictures: it is now %1, so that no upload sends it with the new video.</source>
        <translation>The earlier sound beside it was made for other pictures: it is now %1, so that no upload sends it with the new video.</translation>
    </message>
    <message>
        <source>%1 frames, %2 s at 12 frames a second.</source>
        <translation>%1 frames, %2 s at 12 frames a second.</translation>
    </message>
    <message>
        <source>Compose</source>
        <translation>Compose</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Add...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>One after another (a slideshow)</source>
        <translation>One after another (a slideshow)</translation>
    </message>
    <message>
        <source> s each</source>
        <translation> s each</translation>
    </message>
    <message>
        <source> s fade</source>
        <translation> s fade</translation>
    </message>
    <message>
        <source> turns a second</source>
        <translation> turns a second</translation>
    </message>
    <message>
        <source>Positive turns clockwise as the fan shows it, negative anticlockwise.</source>
        <translation>Positive turns clockwise as the fan shows it, negative counter-clockwise.</translation>
    </message>
    <message>
        <source>Pulse up to</source>
        <translation>Pulse up to</translation>
    </message>
    <message>
        <source> times the size</source>
        <translation> times the size</translation>
    </message>
    <message>
        <source> s a breath</source>
        <translation> s a breath</translation>
    </message>
    <message>
        <source>Fit: the whole picture in the circle</source>
        <translation>Fit: the whole picture in the circle</translation>
    </message>
    <message>
        <source>Fill: the circle covered, the rest cut</source>
        <translation>Fill: the circle covered, the rest cut</translation>
    </message>
    <message>
        <source>Spin:</source>
        <translation>Spin:</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>A line of text</source>
        <translation>A line of text</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Size: auto</source>
        <translation>Size: auto</translation>
    </message>
    <message>
        <source>Colour...</source>
        <translation>Color...</translation>
    </message>
    <message>
        <source> px outline</source>
        <translation> px outline</translation>
    </message>
    <message>
        <source>Round the ring</source>
        <translation>Round the ring</translation>
    </message>
    <message>
        <source>Scrolling across</source>
        <translation>Scrolling across</translation>
    </message>
    <message>
        <source>Fixed at</source>
        <translation>Fixed at</translation>
    </message>
    <message>
        <source> px a second</source>
        <translation> px a second</translation>
    </message>
    <message>
        <source>Positive scrolls to the left, negative to the right.</source>
        <translation>Positive scrolls to the left, negative to the right.</translation>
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
        <translation>Video</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Auto: the slides once round, else 10 s</source>
        <translation>Auto: the slides once round, else 10 s</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>No sound</source>
        <translation>No sound</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Sound:</source>
        <translation>Sound:</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>Write to:</source>
        <translation>Write to:</translation>
    </message>
    <message>
        <source>The slideshow</source>
        <translation>The slideshow</translation>
    </message>
    <message>
        <source>The selected picture</source>
        <translation>The selected picture</translation>
    </message>
    <message>
        <source>Please select the pictures</source>
        <translation>Choose the pictures</translation>
    </message>
    <message>
        <source>Pictures (%1)</source>
        <translation>Pictures (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Please select the sound</source>
        <translation>Choose the sound</translation>
    </message>
    <message>
        <source>Sound (*.mp3 *.wav *.ogg *.m4a *.aac *.flac)</source>
        <translation>Sound (*.mp3 *.wav *.ogg *.m4a *.aac *.flac)</translation>
    </message>
    <message>
        <source>Where to write the video</source>
        <translation>Where to write the video</translation>
    </message>
    <message>
        <source>Fan videos (*.BIN)</source>
        <translation>Fan videos (*.BIN)</translation>
    </message>
    <message>
        <source>Add a picture, or tick Text and type one.</source>
        <translation>Add a picture, or tick Text and type one.</translation>
    </message>
    <message>
        <source>Say where to write the video: a .BIN file.</source>
        <translation>Say where to write the video: a .BIN file.</translation>
    </message>
    <message>
        <source>The file to write is a .BIN file (the fan plays .BIN files), not %1.</source>
        <translation>The file to write is a .BIN file (the fan plays .BIN files), not %1.</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 is a folder.</translation>
    </message>
    <message>
        <source>Cannot read the sound %1: no such file.</source>
        <translation>Cannot read the sound %1: no such file.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Stopped: nothing was written; the files that were there before are as they were.</source>
        <translation>Stopped: nothing was written; the files that were there before are as they were.</translation>
    </message>
    <message>
        <source>%1 was not made: %2</source>
        <translation>%1 was not made: %2</translation>
    </message>
</context>
<context>
    <name>talveros::ui::ComposeLiveView</name>
    <message>
        <source>On the fan</source>
        <translation>On the fan</translation>
    </message>
    <message>
        <source>Type %1, %2 pixels a blade</source>
        <translation>Type %1, %2 pixels a blade</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>talveros::ui::DecodeProgressWindow</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 frames (the video does not say how many are to come)</source>
        <translation>%1 frames (the video does not say how many are to come)</translation>
    </message>
    <message>
        <source>%1 of %2 frames, %3%</source>
        <translation>%1 of %2 frames, %3%</translation>
    </message>
    <message>
        <source>, about %1 left</source>
        <translation>, about %1 left</translation>
    </message>
</context>
<context>
    <name>talveros::ui::DecodeQueueView</name>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>Decode this video with the circle chosen</source>
        <translation>Decode this video with the circle chosen</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Choose the circle of %1 in a preview instead of the default one</source>
        <translation>Choose the circle of %1 in a preview instead of the default one</translation>
    </message>
    <message>
        <source>Decoding %1 videos, each named after its file and cut with the default circle unless you choose its region.</source>
        <translation>Decoding %1 videos, each named after its file and cut with the default circle unless you choose its region.</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Stopping...</translation>
    </message>
    <message>
        <source>Choose region…</source>
        <translation>Choose region…</translation>
    </message>
    <message>
        <source>Waits for its region</source>
        <translation>Waits for its region</translation>
    </message>
    <message>
        <source>Choosing its region</source>
        <translation>Choosing its region</translation>
    </message>
    <message>
        <source>Choose the region of %1; the other videos go on underneath.</source>
        <translation>Choose the region of %1; the other videos go on underneath.</translation>
    </message>
    <message>
        <source>Decoding</source>
        <translation>Decoding</translation>
    </message>
    <message>
        <source>Made</source>
        <translation>Made</translation>
    </message>
    <message>
        <source>Skipped: %1</source>
        <translation>Skipped: %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>%1 of %2 ended</source>
        <translation>%1 of %2 ended</translation>
    </message>
    <message>
        <source>Stop all %1 videos?</source>
        <translation>Stop all %1 videos?</translation>
    </message>
</context>
<context>
    <name>talveros::ui::FanViewPlayer</name>
    <message>
        <source>Preview on fan</source>
        <translation>Preview on fan</translation>
    </message>
    <message>
        <source>Cannot preview %1: %2.</source>
        <translation>Cannot preview %1: %2.</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, not a whole number of frames of type %3 (%4 frames and %5 bytes over): was it made for another type?</source>
        <translation>%1 holds %2 bytes, not a whole number of frames of type %3 (%4 frames and %5 bytes over): was it made for another type?</translation>
    </message>
    <message>
        <source>%1 holds no frame.</source>
        <translation>%1 holds no frame.</translation>
    </message>
    <message>
        <source>Preview on fan - %1</source>
        <translation>Preview on fan - %1</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Frame - / %1</source>
        <translation>Frame - / %1</translation>
    </message>
    <message>
        <source>Frame %1 / %2  %3:%4</source>
        <translation>Frame %1 / %2  %3:%4</translation>
    </message>
</context>
<context>
    <name>talveros::ui::RegionPreview</name>
    <message>
        <source>Drag to move the circle, turn the wheel to resize it, then press “%1”.</source>
        <translation>Drag to move the circle, turn the wheel to resize it, then press “%1”.</translation>
    </message>
    <message>
        <source>On the fan</source>
        <translation>On the fan</translation>
    </message>
    <message>
        <source>%1 pixels a blade, %2 lines a turn</source>
        <translation>%1 pixels a blade, %2 lines a turn</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>End this decode without writing a file (Escape)</source>
        <translation>End this decode without writing a file (Escape)</translation>
    </message>
</context>
</TS>
