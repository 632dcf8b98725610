<?xml version="1.0" encoding="UTF-8"?>
<!--
  Retells an AssetInfo document for the host: seconds become edit units, encodings gain a family and a common
  name, pixel layouts become colour space, subsampling and depth, and the flat audio labels become a hierarchy.
  The source is valid, so a union of its elements comes in the order of AssetInfo.xsd.
-->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
                xmlns:ai="urn:ZUVO:Vantrel:AssetInfo"
                xmlns:qvct="urn:ZUVO:Vantrel:CommonTypes"
                xmlns:qvei="urn:ZUVO:Vantrel:EssenceInfo"
                xmlns:ai2ei="urn:ZUVO:Vantrel:AssetInfoToEssenceInfo"
                exclude-result-prefixes="ai ai2ei">

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="nullUMID" select="'00000000000000000000000000-000000-0000000000000000-000000000000-0000'"/>

  <xsl:template match="/ai:AssetInfo">
    <qvei:EssenceInfo xsi:schemaLocation="urn:ZUVO:Vantrel:EssenceInfo EssenceInfo.xsd">
      <xsl:call-template name="ai2ei:containerInfo"/>
      <xsl:apply-templates select="ai:PhysicalSourceInfo[qvct:PackageUID != $nullUMID]"/>
      <qvei:Tracks><xsl:apply-templates select="ai:Tracks/*"/></qvei:Tracks>
      <!-- A Wave file, for one, has no physical source. -->
      <xsl:if test="ai:PhysicalSourceInfo/qvct:TimecodeTrack">
        <qvei:PhysicalSourceTimecodeTrack>
          <xsl:apply-templates select="ai:PhysicalSourceInfo/qvct:TimecodeTrack/*"/>
        </qvei:PhysicalSourceTimecodeTrack>
      </xsl:if>
      <xsl:apply-templates select="ai:PhysicalSourceInfo/qvct:Tracks"/>
      <xsl:apply-templates select="ai:TaggedValues"/>
      <xsl:apply-templates select="ai:MultiChannelAudioInfo"/>
    </qvei:EssenceInfo>
  </xsl:template>

  <!-- Copying -->

  <!-- An element without a rule of its own keeps its name and content, and moves to the result's namespace. -->
  <xsl:template match="*">
    <xsl:element name="qvei:{local-name()}"><xsl:apply-templates mode="common"/></xsl:element>
  </xsl:template>

  <!-- The fields of rationals, timecodes, lists of track IDs and labels stay in the namespace of the common types. -->
  <xsl:template match="*" mode="common">
    <xsl:element name="qvct:{local-name()}"><xsl:value-of select="."/></xsl:element>
  </xsl:template>

  <!-- The indentation of the source. -->
  <xsl:template match="text()[../*]" mode="common"/>

  <!-- Elements that only change their name -->

  <xsl:template match="ai:StartTimecode">
    <qvei:StartOfMedia><xsl:apply-templates mode="common"/></qvei:StartOfMedia>
  </xsl:template>
  <xsl:template match="ai:MediaContainer">
    <qvei:MediaContainerName><xsl:value-of select="."/></qvei:MediaContainerName>
  </xsl:template>
  <xsl:template match="ai:MaterialUID">
    <qvei:MasterMobID><xsl:value-of select="."/></qvei:MasterMobID>
  </xsl:template>
  <xsl:template match="ai:PhysicalSourceTrackIDs">
    <qvei:PhysicalSourceMobTrackIds><xsl:apply-templates mode="common"/></qvei:PhysicalSourceMobTrackIds>
  </xsl:template>
  <xsl:template match="ai:DisplayAspectRatio">
    <qvei:ImageAspectRatio><xsl:apply-templates mode="common"/></qvei:ImageAspectRatio>
  </xsl:template>
  <xsl:template match="ai:BlackRefLevel | ai:ComponentMinRef">
    <qvei:MinRefLevel><xsl:value-of select="."/></qvei:MinRefLevel>
  </xsl:template>
  <xsl:template match="ai:WhiteRefLevel | ai:ComponentMaxRef">
    <qvei:MaxRefLevel><xsl:value-of select="."/></qvei:MaxRefLevel>
  </xsl:template>
  <xsl:template match="qvct:Tracks">
    <qvei:PhysicalSourceMobTracks><xsl:apply-templates select="*"/></qvei:PhysicalSourceMobTracks>
  </xsl:template>
  <xsl:template match="qvct:PhysicalSourceTrack">
    <qvei:PhysicalSourceMobTrack><xsl:apply-templates select="*"/></qvei:PhysicalSourceMobTrack>
  </xsl:template>
  <xsl:template match="qvct:PhysicalTrackNumber">
    <qvei:PhysicalTracknumber><xsl:value-of select="."/></qvei:PhysicalTracknumber>
  </xsl:template>
  <xsl:template match="ai:TaggedValues">
    <qvei:UserComments><xsl:apply-templates select="*"/></qvei:UserComments>
  </xsl:template>
  <xsl:template match="ai:TaggedValue">
    <qvei:TaggedValue><xsl:apply-templates select="*"/></qvei:TaggedValue>
  </xsl:template>

  <!-- The container and the physical source -->

  <xsl:template name="ai2ei:containerInfo">
    <xsl:variable name="containerRate" select="ai:Tracks/*[1]/qvct:EditRate"/>
    <qvei:ContainerInfo>
      <xsl:apply-templates select="ai:ContainerKind"/>
      <qvei:Duration>
        <xsl:apply-templates select="ai:Duration" mode="units">
          <xsl:with-param name="rate" select="$containerRate"/>
        </xsl:apply-templates>
      </qvei:Duration>
      <xsl:apply-templates select="$containerRate"/>
      <xsl:apply-templates select="ai:StartTimecode"/>
      <xsl:for-each select="ai:Tracks/*/ai:FramePreCharge">
        <xsl:sort data-type="number" order="descending"
                  select="(qvct:Numerator * ../qvct:EditRate/qvct:Denominator)
                          div (qvct:Denominator * ../qvct:EditRate/qvct:Numerator)"/>
        <xsl:if test="position() = 1">
          <qvei:StartOfFile>
            <xsl:apply-templates select="." mode="units">
              <xsl:with-param name="rate" select="../qvct:EditRate"/>
            </xsl:apply-templates>
          </qvei:StartOfFile>
        </xsl:if>
      </xsl:for-each>
      <xsl:apply-templates select="ai:MaterialName"/>
      <xsl:apply-templates select="ai:MediaContainer | ai:MediaContainerGUID"/>
    </qvei:ContainerInfo>
  </xsl:template>

  <!-- A time in seconds as whole edit units; a negative time means that it is not known. -->
  <xsl:template match="*" mode="units">
    <xsl:param name="rate"/>
    <xsl:choose>
      <xsl:when test="qvct:Numerator >= 0">
        <xsl:value-of select="floor((qvct:Numerator * $rate/qvct:Numerator)
                                    div (qvct:Denominator * $rate/qvct:Denominator))"/>
      </xsl:when>
      <xsl:otherwise>-1</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="ai:PhysicalSourceInfo">
    <qvei:PAMInfo>
      <qvei:PhysicalSourceMobOffset>
        <xsl:value-of select="qvct:TimecodeTrack/qvct:Timecode/qvct:FrameCounter"/>
        <xsl:if test="not(qvct:TimecodeTrack)">0</xsl:if>
      </qvei:PhysicalSourceMobOffset>
      <xsl:if test="qvct:DescriptorType = 'ImportDescriptor'">
        <qvei:ImportDescriptorInfo><xsl:apply-templates select="qvct:DescriptorType"/></qvei:ImportDescriptorInfo>
      </xsl:if>
      <xsl:if test="qvct:DescriptorType = 'TapeDescriptor'">
        <qvei:TapeDescriptorInfo>
          <xsl:apply-templates select="qvct:DescriptorType"/>
          <qvei:TapeName><xsl:value-of select="qvct:PackageName"/></qvei:TapeName>
        </qvei:TapeDescriptorInfo>
      </xsl:if>
      <qvei:PhysicalSourceMobID><xsl:value-of select="qvct:PackageUID"/></qvei:PhysicalSourceMobID>
      <xsl:apply-templates select="../ai:MaterialUID"/>
    </qvei:PAMInfo>
  </xsl:template>

  <!-- Tracks -->

  <xsl:template name="ai2ei:essenceFields">
    <xsl:apply-templates select="qvct:EditRate | qvct:TrackID | ai:MediaFile"/>
    <xsl:apply-templates select="ai:SampleRate | ai:PhysicalSourceTrackIDs"/>
    <xsl:apply-templates select="ai:BoundedEditUnitSize | ai:PreFillerLength | ai:PostFillerLength"/>
  </xsl:template>

  <xsl:template match="ai:DataTrack">
    <qvei:DataTrack>
      <xsl:call-template name="ai2ei:essenceFields"/>
      <xsl:apply-templates select="ai:DataEssenceEncodingFamily"/>
    </qvei:DataTrack>
  </xsl:template>

  <!-- A compound track shows only its picture. Without one the result is invalid, rather than short of a track. -->
  <xsl:template match="ai:CompoundTrack">
    <xsl:apply-templates select="ai:PictureTrack[1]"/>
    <xsl:if test="not(ai:PictureTrack)"><qvei:PictureTrack/></xsl:if>
  </xsl:template>

  <!-- Picture -->

  <xsl:template match="ai:PictureTrack">
    <xsl:variable name="layout" select="ai:CompressedData | ai:PixelFormat"/>
    <xsl:variable name="name"><xsl:call-template name="ai2ei:pictureName"/></xsl:variable>
    <qvei:PictureTrack>
      <xsl:call-template name="ai2ei:essenceFields"/>
      <qvei:PictureEssenceEncodingFamily>
        <xsl:apply-templates select="ai:PictureEssenceEncoding" mode="family"/>
      </qvei:PictureEssenceEncodingFamily>
      <xsl:apply-templates select="ai:PictureEssenceEncoding"/>
      <xsl:if test="string($name)">
        <qvei:PictureEssenceEncodingName><xsl:value-of select="$name"/></qvei:PictureEssenceEncodingName>
      </xsl:if>
      <xsl:apply-templates select="(ai:VideoBitRate | ai:MaxBitRate)[. > 0]"/>
      <qvei:Colorspace><xsl:call-template name="ai2ei:colorspace"/></qvei:Colorspace>
      <xsl:apply-templates select="ai:FrameLayout[. &lt;= 4 or . = 255]"/>
      <qvei:ImageWidth><xsl:value-of select="ai:DisplayWidth"/></qvei:ImageWidth>
      <qvei:ImageHeight>
        <xsl:choose>
          <!-- Separate fields state the height of one field. -->
          <xsl:when test="ai:FrameLayout = 1"><xsl:value-of select="2 * ai:DisplayHeight"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="ai:DisplayHeight"/></xsl:otherwise>
        </xsl:choose>
      </qvei:ImageHeight>
      <xsl:apply-templates select="ai:DisplayAspectRatio | ai:ActiveFormatDescriptor"/>
      <qvei:ColorSubsampling><xsl:apply-templates select="$layout" mode="subsampling"/></qvei:ColorSubsampling>
      <qvei:BitDepth><xsl:apply-templates select="$layout" mode="depth"/></qvei:BitDepth>
      <xsl:apply-templates select="ai:AlphaSampleDepth | ai:AlphaTransparency | ai:AlphaPremultiplied"/>
      <xsl:apply-templates select="(ai:CDCIData | ai:RGBAData)[1]/*"/>
      <xsl:apply-templates select="ai:TransferCharacteristic | ai:CodingEquations | ai:ColorPrimaries"/>
    </qvei:PictureTrack>
  </xsl:template>

  <xsl:template match="ai:PictureEssenceEncoding" mode="family">
    <xsl:choose>
      <xsl:when test="starts-with(., 'VC-3')">VC-3</xsl:when>
      <xsl:when test="starts-with(., 'QvxUncompressed')">QvxUncompressed</xsl:when>
      <xsl:when test="starts-with(., 'AVC') or starts-with(., 'XAVC')">MPEG-4 Part 10</xsl:when>
      <xsl:when test="starts-with(., 'H.264')">MPEG-4 Part 10</xsl:when>
      <xsl:when test="starts-with(., 'D10') or starts-with(., 'MPEG-2') or starts-with(., 'XDCAM')">MPEG-2</xsl:when>
      <xsl:when test=". = 'IEC-DV' or starts-with(., 'DV-based')">DV-DIF</xsl:when>
      <xsl:when test="starts-with(., 'JFIF') or starts-with(., 'M-JPEG')">JFIF</xsl:when>
      <xsl:when test=". = 'Abstract'">Abstract</xsl:when>
      <xsl:when test=". = 'Uncompressed'">Uncompressed</xsl:when>
      <xsl:when test="starts-with(., 'J2K')">J2K</xsl:when>
      <xsl:when test="starts-with(., 'ProRes')">ProRes</xsl:when>
      <xsl:otherwise>Unknown</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The name under which users know the track's encoding, or nothing. -->
  <xsl:template name="ai2ei:pictureName">
    <xsl:variable name="e" select="string(ai:PictureEssenceEncoding)"/>
    <xsl:choose>
      <xsl:when test="$e = 'VC-3 1235' or $e = 'VC-3 1241' or $e = 'VC-3 1250'">QvxHD HQX</xsl:when>
      <xsl:when test="$e = 'VC-3 1237' or $e = 'VC-3 1242' or $e = 'VC-3 1252'">QvxHD SQ</xsl:when>
      <xsl:when test="$e = 'VC-3 1238' or $e = 'VC-3 1243' or $e = 'VC-3 1251'">QvxHD HQ</xsl:when>
      <xsl:when test="$e = 'VC-3 1244' or $e = 'VC-3 1258' or $e = 'VC-3 1259' or $e = 'VC-3 1260'">QvxHD TR</xsl:when>
      <xsl:when test="$e = 'VC-3 1253'">QvxHD LB</xsl:when>
      <xsl:when test="$e = 'VC-3 1256'">QvxHD 444</xsl:when>
      <xsl:when test="$e = 'VC-3 1270'">QvxHR 444</xsl:when>
      <xsl:when test="$e = 'VC-3 1271'">QvxHR HQX</xsl:when>
      <xsl:when test="$e = 'VC-3 1272'">QvxHR HQ</xsl:when>
      <xsl:when test="$e = 'VC-3 1273'">QvxHR SQ</xsl:when>
      <xsl:when test="$e = 'VC-3 1274'">QvxHR LB</xsl:when>
      <xsl:when test="starts-with($e, 'QvxUncompressed')">QvxUncompressed</xsl:when>
      <xsl:when test="$e = 'D10-type Stream 30'">IMX 30</xsl:when>
      <xsl:when test="$e = 'D10-type Stream 40'">IMX 40</xsl:when>
      <xsl:when test="$e = 'D10-type Stream 50'">IMX 50</xsl:when>
      <xsl:when test="$e = 'IEC-DV'">DVCAM</xsl:when>
      <xsl:when test="$e = 'DV-based 25'">DVCPRO 25</xsl:when>
      <xsl:when test="$e = 'DV-based 50'">DVCPRO 50</xsl:when>
      <xsl:when test="$e = 'DV-based 100'">DVCPRO HD</xsl:when>
      <xsl:when test="$e = 'H.264 800 kbps'">H.264 800kbps</xsl:when>
      <xsl:when test="$e = 'H.264 1500 kbps' or $e = 'H.264 2 Mbps'">H.264 1.5/2Mbps</xsl:when>
      <xsl:when test="starts-with($e, 'AVC-Intra 4:')"><xsl:call-template name="ai2ei:intraClassName"/></xsl:when>
      <xsl:when test="starts-with($e, 'AVC-LongG')"><xsl:call-template name="ai2ei:longGOPName"/></xsl:when>
      <xsl:when test="$e = 'Abstract' or $e = 'AVC-Intra 50' or $e = 'AVC-Intra 100' or starts-with($e, 'XAVC-Intra')
                      or starts-with($e, 'XDCAM') or starts-with($e, 'JFIF') or $e = 'M-JPEG Format A'
                      or starts-with($e, 'ProRes')">
        <xsl:value-of select="$e"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- Nothing, which is not a number, when it cannot be told. -->
  <xsl:template name="ai2ei:averageBitRate">
    <xsl:variable name="max" select="number(ai:MaxBitRate)"/>
    <xsl:choose>
      <xsl:when test="ai:VideoBitRate > 0"><xsl:value-of select="ai:VideoBitRate"/></xsl:when>
      <!-- The peak rates of the variable-rate classes, which lie half above their averages. -->
      <xsl:when test="$max = 8999936 or $max = 17999872 or $max = 35999744 or $max = 37499904 or $max = 74999808">
        <xsl:value-of select="$max * 2 div 3"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- A class is named after its bit rate at the usual frame rate of its raster, so the rate is scaled to that. -->
  <xsl:template name="ai2ei:intraClassName">
    <xsl:variable name="average"><xsl:call-template name="ai2ei:averageBitRate"/></xsl:variable>
    <xsl:variable name="width" select="number(ai:StoredWidth)"/>
    <xsl:variable name="height" select="number(ai:StoredHeight)"/>
    <xsl:variable name="n" select="number(qvct:EditRate/qvct:Numerator)"/>
    <xsl:variable name="d" select="number(qvct:EditRate/qvct:Denominator)"/>
    <xsl:variable name="is1080" select="$height = 1088 or $height = 1080 or $height = 544 or $height = 540"/>
    <xsl:variable name="rate">
      <xsl:choose>
        <xsl:when test="$width > 1920 or $height > 1088 or ($is1080 and $d = 1001)">
          <xsl:value-of select="$average * 30000 * $d div (1001 * $n)"/>
        </xsl:when>
        <xsl:when test="$is1080 and $d = 1"><xsl:value-of select="$average * 25 * $d div $n"/></xsl:when>
        <xsl:when test="$height = 720 and $d = 1"><xsl:value-of select="$average * 50 * $d div $n"/></xsl:when>
        <xsl:when test="$height = 720 and $d = 1001">
          <xsl:value-of select="$average * 60000 * $d div (1001 * $n)"/>
        </xsl:when>
        <xsl:otherwise>0</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:choose>
      <xsl:when test="$rate > 550000000">AVC Intra 800</xsl:when>
      <xsl:when test="$rate > 330000000">AVC Intra 500</xsl:when>
      <xsl:when test="$rate > 240000000">AVC Intra 300</xsl:when>
      <xsl:when test="$rate > 120000000 or $width > 2048 or $height > 1088">AVC Intra 200</xsl:when>
      <xsl:when test="$rate > 60000000">AVC Intra 100</xsl:when>
      <xsl:when test="$rate > 0">AVC Intra 50</xsl:when>
      <xsl:otherwise>AVC Intra Unconstrained</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="ai2ei:longGOPName">
    <xsl:variable name="average"><xsl:call-template name="ai2ei:averageBitRate"/></xsl:variable>
    <xsl:choose>
      <xsl:when test="not($average > 0)">AVC Long GOP</xsl:when>
      <xsl:when test="$average &lt; 1250000">AVC Long GOP 0.8</xsl:when>
      <xsl:when test="$average &lt; 2000000">AVC Long GOP 1.5</xsl:when>
      <xsl:when test="$average &lt; 5000000">AVC Long GOP 3</xsl:when>
      <xsl:when test="$average &lt; 10000000">AVC Long GOP 6</xsl:when>
      <xsl:when test="$average &lt; 20000000">AVC Long GOP 12</xsl:when>
      <xsl:when test="$average &lt; 30000000">AVC Long GOP 25</xsl:when>
      <xsl:when test="$average &lt; 45000000">AVC Long GOP 35</xsl:when>
      <xsl:when test="$average &lt; 80000000">AVC Long GOP 50</xsl:when>
      <xsl:when test="$average &lt; 130000000">AVC Long GOP 100</xsl:when>
      <xsl:when test="$average &lt; 180000000">AVC Long GOP 150</xsl:when>
      <xsl:when test="$average &lt; 280000000">AVC Long GOP 200</xsl:when>
      <xsl:otherwise>AVC Long GOP 300</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="ai2ei:colorspace">
    <!-- A colour model is spelt as the components that an order of that model holds. -->
    <xsl:variable name="components" select="string(ai:CompressedData/ai:ColorModel | ai:PixelFormat/ai:ComponentOrder)"/>
    <xsl:variable name="isRGB"
                  select="contains($components, 'R') and contains($components, 'G') and contains($components, 'B')"/>
    <xsl:variable name="isYUV"
                  select="contains($components, 'Y') and contains($components, 'U') and contains($components, 'V')"/>
    <xsl:variable name="rec" select="string(ai:PictureExtensionBundle/ai:ColorRec)"/>
    <xsl:choose>
      <xsl:when test="$isRGB and $rec = 'Rec 709'">sRGB</xsl:when>
      <xsl:when test="$isRGB and $rec = 'Rec 2020'">RGB 2020</xsl:when>
      <xsl:when test="$isRGB">Unknown RGB</xsl:when>
      <xsl:when test="$isYUV and $rec = 'Rec 601'">YUV 601</xsl:when>
      <xsl:when test="$isYUV and $rec = 'Rec 709'">YUV 709</xsl:when>
      <xsl:when test="$isYUV and $rec = 'Rec 2020'">YUV 2020</xsl:when>
      <xsl:when test="$isYUV">Unknown YUV</xsl:when>
      <xsl:otherwise>Unknown</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="ai:FrameLayout">
    <qvei:FrameLayout>
      <xsl:choose>
        <xsl:when test=". = 0">Full Frame</xsl:when>
        <xsl:when test=". = 1">Separate Fields</xsl:when>
        <xsl:when test=". = 2">Single Field</xsl:when>
        <xsl:when test=". = 3">Mixed Fields</xsl:when>
        <xsl:when test=". = 4">Segmented Frame</xsl:when>
        <xsl:otherwise>Unknown</xsl:otherwise>
      </xsl:choose>
    </qvei:FrameLayout>
  </xsl:template>

  <xsl:template match="ai:CompressedData" mode="subsampling">
    <xsl:choose>
      <xsl:when test="ai:HorizontalSubsampling = 1 and ai:VerticalSubsampling = 1">4:4:4</xsl:when>
      <xsl:when test="ai:HorizontalSubsampling = 2 and ai:VerticalSubsampling = 1">4:2:2</xsl:when>
      <xsl:when test="ai:HorizontalSubsampling = 2 and ai:VerticalSubsampling = 2">4:2:0</xsl:when>
      <xsl:when test="ai:HorizontalSubsampling = 4 and ai:VerticalSubsampling = 1">4:1:1</xsl:when>
      <xsl:otherwise>Unknown</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The name of a component order holds its subsampling, as in "YUV 4200 planar". -->
  <xsl:template match="ai:PixelFormat" mode="subsampling">
    <xsl:choose>
      <xsl:when test="contains(ai:ComponentOrder, ' 444')">4:4:4</xsl:when>
      <xsl:when test="contains(ai:ComponentOrder, ' 422')">4:2:2</xsl:when>
      <xsl:when test="contains(ai:ComponentOrder, ' 420')">4:2:0</xsl:when>
      <xsl:otherwise>Unknown</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="ai:CompressedData" mode="depth">
    <xsl:value-of select="ai:ComponentDepth"/>
  </xsl:template>

  <xsl:template match="ai:PixelFormat" mode="depth">
    <xsl:variable name="type" select="string(ai:ComponentType)"/>
    <xsl:choose>
      <xsl:when test="$type = '8 bit'">8</xsl:when>
      <xsl:when test="$type = 'unsigned short 10:6' or $type = 'v210'">10</xsl:when>
      <xsl:when test="$type = 'unsigned short 12:4' or $type = 'unsigned short 4:12'">12</xsl:when>
      <xsl:when test="$type = 'short 2:14'">14</xsl:when>
      <xsl:when test="$type = 'short' or $type = 'half float'">16</xsl:when>
      <xsl:when test="$type = 'float'">32</xsl:when>
      <xsl:otherwise>0</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Sound -->

  <xsl:template match="ai:SoundTrack">
    <xsl:variable name="name"><xsl:apply-templates select="ai:SoundEssenceEncoding" mode="name"/></xsl:variable>
    <xsl:variable name="bitRate"><xsl:call-template name="ai2ei:soundBitRate"/></xsl:variable>
    <qvei:SoundTrack>
      <xsl:call-template name="ai2ei:essenceFields"/>
      <qvei:SoundEssenceEncodingFamily>
        <xsl:apply-templates select="ai:SoundEssenceEncoding" mode="family"/>
      </qvei:SoundEssenceEncodingFamily>
      <xsl:apply-templates select="ai:SoundEssenceEncoding | ai:SoundEssenceWrapping"/>
      <xsl:if test="string($name)">
        <qvei:SoundEssenceEncodingName><xsl:value-of select="$name"/></qvei:SoundEssenceEncodingName>
      </xsl:if>
      <xsl:apply-templates select="ai:AudioSamplingRate | ai:ChannelCount | ai:QuantizationBits"/>
      <xsl:if test="string($bitRate)"><qvei:BitRate><xsl:value-of select="$bitRate"/></qvei:BitRate></xsl:if>
      <xsl:apply-templates select="ai:AudioRefLevel"/>
    </qvei:SoundTrack>
  </xsl:template>

  <xsl:template match="ai:SoundEssenceEncoding" mode="family">
    <xsl:choose>
      <xsl:when test=". = 'Abstract'">Abstract</xsl:when>
      <xsl:when test="starts-with(., 'Uncompressed')">Uncompressed</xsl:when>
      <xsl:when test="starts-with(., 'MPEG-1 Layer')">MPEG-1</xsl:when>
      <xsl:when test="starts-with(., 'MPEG-2 AAC') or starts-with(., 'MPEG-4 AAC')">MPEG AAC</xsl:when>
      <xsl:when test=". = 'Dolby E'">Dolby E</xsl:when>
      <xsl:otherwise>Unknown</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="ai:SoundEssenceEncoding" mode="name">
    <xsl:choose>
      <xsl:when test=". = 'Abstract'">Abstract</xsl:when>
      <xsl:when test=". = 'Uncompressed'">PCM</xsl:when>
      <xsl:when test=". = 'Uncompressed AIFF'">AIFF</xsl:when>
      <xsl:when test="starts-with(., 'Uncompressed Float ')">PCM Float</xsl:when>
      <xsl:when test=". = 'MPEG-1 Layer II'">MPEG-1 Layer II</xsl:when>
      <xsl:when test=". = 'MPEG-1 Layer III'">MP3</xsl:when>
      <xsl:when test="starts-with(., 'MPEG-2 AAC') or starts-with(., 'MPEG-4 AAC')">AAC</xsl:when>
      <xsl:when test=". = 'Dolby E'">Dolby E</xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="ai2ei:soundBitRate">
    <xsl:choose>
      <!-- This one is in kbit/s, and hosts expect it so. -->
      <xsl:when test="ai:MPEGAudioData/ai:MPEGAudioBitRate">
        <xsl:value-of select="ai:MPEGAudioData/ai:MPEGAudioBitRate"/>
      </xsl:when>
      <xsl:when test="ai:WaveData"><xsl:value-of select="ai:WaveData/ai:AvgBytesPerSecond * 8"/></xsl:when>
      <xsl:when test="ai:SoundEssenceWrapping = 'AES-3 ST 331'">
        <xsl:value-of select="ai:ChannelCount * ai:QuantizationBits * ai:AudioSamplingRate/qvct:Numerator
                              div ai:AudioSamplingRate/qvct:Denominator"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <!-- Multichannel-audio labels -->

  <xsl:template match="ai:MultiChannelAudioInfo">
    <qvei:MultiChannelAudioInfo>
      <xsl:for-each select="qvct:GroupOfSoundfieldGroups">
        <qvei:GroupOfSoundfieldGroups>
          <xsl:call-template name="ai2ei:labelFields"/>
          <xsl:for-each select="../qvct:SoundfieldGroup[qvct:GroupOfSoundfieldGroupsLinkID = current()/qvct:MCALinkID]">
            <qvei:SoundfieldGroup><xsl:call-template name="ai2ei:soundfieldGroup"/></qvei:SoundfieldGroup>
          </xsl:for-each>
        </qvei:GroupOfSoundfieldGroups>
      </xsl:for-each>
      <xsl:for-each select="qvct:SoundfieldGroup[not(qvct:GroupOfSoundfieldGroupsLinkID)]">
        <qvei:StandaloneSoundfieldGroup><xsl:call-template name="ai2ei:soundfieldGroup"/></qvei:StandaloneSoundfieldGroup>
      </xsl:for-each>
      <xsl:for-each select="qvct:AudioChannel[not(qvct:SoundfieldGroupLinkID)]">
        <qvei:StandaloneAudioChannel><xsl:call-template name="ai2ei:audioChannel"/></qvei:StandaloneAudioChannel>
      </xsl:for-each>
    </qvei:MultiChannelAudioInfo>
  </xsl:template>

  <xsl:template name="ai2ei:soundfieldGroup">
    <xsl:call-template name="ai2ei:labelFields"/>
    <xsl:for-each select="../qvct:AudioChannel[qvct:SoundfieldGroupLinkID = current()/qvct:MCALinkID]">
      <qvei:AudioChannel><xsl:call-template name="ai2ei:audioChannel"/></qvei:AudioChannel>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="ai2ei:audioChannel">
    <xsl:variable name="tracks"
                  select="/*/ai:Tracks/ai:SoundTrack[ai:AudioChannelData/qvct:ChannelUUID = current()/qvct:MCALinkID]"/>
    <xsl:call-template name="ai2ei:labelFields"/>
    <xsl:if test="$tracks">
      <qvei:TrackID><xsl:value-of select="$tracks[1]/qvct:TrackID"/></qvei:TrackID>
      <qvei:ChannelID><xsl:value-of select="qvct:ChannelID"/></qvei:ChannelID>
    </xsl:if>
  </xsl:template>

  <!-- The texts of a label, from TagSymbol to AudioElementKind, are all that stands before its identifiers. -->
  <xsl:template name="ai2ei:labelFields">
    <xsl:apply-templates select="qvct:DictionaryID/preceding-sibling::*" mode="common"/>
  </xsl:template>

</xsl:stylesheet>
