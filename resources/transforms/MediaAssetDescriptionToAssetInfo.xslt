<?xml version="1.0" encoding="UTF-8"?>
<!--
  Makes an AssetInfo document of a MediaAssetDescription, with defaults for what a description may leave out.
  Hosts write descriptions and only the result is validated, so fields are picked by name: their order in the
  source does not matter, and unknown ones are passed over.
-->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
                xmlns:qvai="urn:ZUVO:Vantrel:AssetInfo"
                xmlns:qvct="urn:ZUVO:Vantrel:CommonTypes"
                xmlns:qvmad="urn:ZUVO:Vantrel:MediaAssetDescription"
                xmlns:mad2ai="urn:ZUVO:Vantrel:MediaAssetDescriptionToAssetInfo"
                exclude-result-prefixes="qvmad mad2ai">

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="nullUMID" select="'00000000000000000000000000-000000-0000000000000000-000000000000-0000'"/>

  <xsl:template match="/">
    <qvai:AssetInfo xsi:schemaLocation="urn:ZUVO:Vantrel:AssetInfo AssetInfo.xsd">
      <qvai:ContainerKind>Unknown</qvai:ContainerKind>
      <xsl:for-each select="qvmad:MediaAssetDescription">
        <xsl:call-template name="mad2ai:copy">
          <xsl:with-param name="names" select="'Duration Tracks StartTimecode PhysicalSourceInfo
              MultiChannelAudioInfo TaggedValues MaterialName'"/>
        </xsl:call-template>
      </xsl:for-each>
    </qvai:AssetInfo>
  </xsl:template>

  <!-- Copying -->

  <!-- Copies, in the order of a list of names, those children of the current element that are present. -->
  <xsl:template name="mad2ai:copy">
    <xsl:param name="names"/>
    <xsl:variable name="list" select="concat(normalize-space($names), ' ')"/>
    <xsl:variable name="name" select="substring-before($list, ' ')"/>
    <xsl:if test="$name">
      <xsl:apply-templates select="*[local-name() = $name][1]"/>
      <xsl:call-template name="mad2ai:copy">
        <xsl:with-param name="names" select="substring-after($list, ' ')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="mad2ai:copyOr">
    <xsl:param name="name"/>
    <xsl:param name="default" select="0"/>
    <xsl:variable name="given" select="qvmad:*[local-name() = $name]"/>
    <xsl:element name="qvai:{$name}">
      <xsl:value-of select="$given"/>
      <xsl:if test="not($given)"><xsl:value-of select="$default"/></xsl:if>
    </xsl:element>
  </xsl:template>

  <xsl:template match="*"/>

  <xsl:template match="qvmad:*">
    <xsl:element name="qvai:{local-name()}"><xsl:call-template name="mad2ai:content"/></xsl:element>
  </xsl:template>

  <xsl:template match="qvct:*">
    <xsl:element name="qvct:{local-name()}"><xsl:call-template name="mad2ai:content"/></xsl:element>
  </xsl:template>

  <!-- A record has its fields listed below. What has none is a text, or a list whose entries are copied in order. -->
  <xsl:template name="mad2ai:content">
    <xsl:variable name="fields"><xsl:apply-templates select="." mode="fields"/></xsl:variable>
    <xsl:choose>
      <xsl:when test="string($fields)">
        <xsl:call-template name="mad2ai:copy"><xsl:with-param name="names" select="$fields"/></xsl:call-template>
      </xsl:when>
      <xsl:when test="*"><xsl:apply-templates select="*"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template mode="fields" match="*"/>
  <xsl:template mode="fields" match="*[qvct:Numerator]">Numerator Denominator</xsl:template>
  <xsl:template mode="fields" match="*[qvct:FrameCounter]">RoundedTimecodeBase FrameCounter DropFrame</xsl:template>
  <xsl:template mode="fields" match="qvmad:PhysicalSourceInfo">
    PackageUID PackageName DescriptorType TimecodeTrack Tracks
  </xsl:template>
  <xsl:template mode="fields" match="qvct:TimecodeTrack">
    EditRate TrackID PhysicalTrackNumber TrackType Timecode
  </xsl:template>
  <xsl:template mode="fields" match="qvct:PhysicalSourceTrack">
    EditRate TrackID PhysicalTrackNumber TrackType
  </xsl:template>
  <xsl:template mode="fields" match="qvmad:CompressedData">
    ColorModel ComponentDepth HorizontalSubsampling VerticalSubsampling
  </xsl:template>
  <xsl:template mode="fields" match="qvmad:PixelFormat">ComponentOrder ComponentType</xsl:template>
  <xsl:template mode="fields" match="qvmad:CDCIData">BlackRefLevel WhiteRefLevel ColorRange ColorSiting</xsl:template>
  <xsl:template mode="fields" match="qvmad:RGBAData">ComponentMinRef ComponentMaxRef AlphaMinRef AlphaMaxRef</xsl:template>
  <xsl:template mode="fields" match="qvmad:WaveData">BlockAlign AvgBytesPerSecond</xsl:template>
  <xsl:template mode="fields" match="qvmad:MPEGAudioData">MPEGAudioBitRate</xsl:template>
  <xsl:template mode="fields" match="qvmad:AES3Data">ChannelStatusModeVector FixedChannelStatusDataVector</xsl:template>

  <xsl:template match="qvmad:AlternativeCenterCuts/*">
    <qvai:AlternativeCenterCut><xsl:value-of select="."/></qvai:AlternativeCenterCut>
  </xsl:template>

  <xsl:template match="qvmad:TaggedValue">
    <qvai:TaggedValue>
      <qvai:Name><xsl:value-of select="qvmad:Name"/></qvai:Name>
      <qvai:Value><xsl:value-of select="qvmad:Value"/></qvai:Value>
    </qvai:TaggedValue>
  </xsl:template>

  <xsl:template match="qvmad:MultiChannelAudioInfo">
    <qvai:MultiChannelAudioInfo><xsl:apply-templates mode="verbatim"/></qvai:MultiChannelAudioInfo>
  </xsl:template>

  <!-- xsl:copy would bring the namespace declarations of the source along. -->
  <xsl:template match="*" mode="verbatim">
    <xsl:element name="{name()}" namespace="{namespace-uri()}">
      <xsl:apply-templates select="@* | node()" mode="verbatim"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="@* | text() | comment()" mode="verbatim"><xsl:copy/></xsl:template>

  <!-- Tracks -->

  <xsl:template name="mad2ai:essenceFields">
    <qvct:EditRate>
      <xsl:for-each select="qvmad:EditRate[1]"><xsl:call-template name="mad2ai:content"/></xsl:for-each>
    </qvct:EditRate>
    <qvct:TrackID><xsl:value-of select="count(preceding-sibling::*)"/></qvct:TrackID>
    <xsl:apply-templates select="qvmad:SampleRate[1]"/>
    <qvai:MediaFile><xsl:value-of select="qvmad:MediaFile"/></qvai:MediaFile>
    <qvai:EssencePreCharge><xsl:call-template name="mad2ai:zeroTime"/></qvai:EssencePreCharge>
    <xsl:apply-templates select="qvmad:FramePreCharge[1]"/>
    <xsl:if test="not(qvmad:FramePreCharge)">
      <qvai:FramePreCharge><xsl:call-template name="mad2ai:zeroTime"/></qvai:FramePreCharge>
    </xsl:if>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'BoundedEditUnitSize'"/>
    </xsl:call-template>
    <xsl:apply-templates select="qvmad:PhysicalSourceTrackIDs[1]"/>
    <qvai:PackageUID>
      <xsl:value-of select="qvmad:FileMobID"/>
      <xsl:if test="not(qvmad:FileMobID)"><xsl:value-of select="$nullUMID"/></xsl:if>
    </qvai:PackageUID>
    <xsl:apply-templates select="qvmad:PreFillerLength[1]"/>
    <xsl:apply-templates select="qvmad:PostFillerLength[1]"/>
  </xsl:template>

  <xsl:template name="mad2ai:zeroTime">
    <qvct:Numerator>0</qvct:Numerator>
    <qvct:Denominator>1</qvct:Denominator>
  </xsl:template>

  <xsl:template match="qvmad:PictureTrack">
    <qvai:PictureTrack>
      <xsl:call-template name="mad2ai:essenceFields"/>
      <xsl:call-template name="mad2ai:copy">
        <xsl:with-param name="names" select="'PictureEssenceEncoding SignalStandard'"/>
      </xsl:call-template>
      <xsl:call-template name="mad2ai:copyOr">
        <xsl:with-param name="name" select="'VideoBitRate'"/>
      </xsl:call-template>
      <xsl:call-template name="mad2ai:copyOr">
        <xsl:with-param name="name" select="'MaxBitRate'"/>
      </xsl:call-template>
      <xsl:apply-templates select="qvmad:CompressedData[1] | qvmad:PixelFormat[1][not(../qvmad:CompressedData)]"/>
      <xsl:apply-templates select="qvmad:CDCIData[1] | qvmad:RGBAData[1][not(../qvmad:CDCIData)]"/>
      <xsl:apply-templates select="qvmad:FrameLayout[1]"/>
      <xsl:call-template name="mad2ai:copyOr">
        <xsl:with-param name="name" select="'SampledTopness'"/>
        <xsl:with-param name="default" select="1"/>
      </xsl:call-template>
      <xsl:call-template name="mad2ai:rectangles"/>
      <xsl:call-template name="mad2ai:copy">
        <xsl:with-param name="names" select="'ActiveWidth ActiveHeight ActiveXOffset ActiveYOffset VideoLineMap
            AlphaSampleDepth AlphaTransparency AlphaPremultiplied DisplayAspectRatio ActiveFormatDescriptor
            AlternativeCenterCuts TransferCharacteristic CodingEquations ColorPrimaries FieldDominance'"/>
      </xsl:call-template>
    </qvai:PictureTrack>
  </xsl:template>

  <!-- A rectangle that is not given is the one around it. -->
  <xsl:template name="mad2ai:rectangles">
    <xsl:variable name="sampledWidth" select="qvmad:SampledWidth | qvmad:StoredWidth[not(../qvmad:SampledWidth)]"/>
    <xsl:variable name="sampledHeight" select="qvmad:SampledHeight | qvmad:StoredHeight[not(../qvmad:SampledHeight)]"/>
    <qvai:StoredWidth><xsl:value-of select="qvmad:StoredWidth"/></qvai:StoredWidth>
    <qvai:StoredHeight><xsl:value-of select="qvmad:StoredHeight"/></qvai:StoredHeight>
    <qvai:SampledWidth><xsl:value-of select="$sampledWidth"/></qvai:SampledWidth>
    <qvai:SampledHeight><xsl:value-of select="$sampledHeight"/></qvai:SampledHeight>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'SampledXOffset'"/>
    </xsl:call-template>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'SampledYOffset'"/>
    </xsl:call-template>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'DisplayWidth'"/>
      <xsl:with-param name="default" select="$sampledWidth"/>
    </xsl:call-template>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'DisplayHeight'"/>
      <xsl:with-param name="default" select="$sampledHeight"/>
    </xsl:call-template>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'DisplayXOffset'"/>
    </xsl:call-template>
    <xsl:call-template name="mad2ai:copyOr">
      <xsl:with-param name="name" select="'DisplayYOffset'"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template match="qvmad:SoundTrack">
    <qvai:SoundTrack>
      <xsl:call-template name="mad2ai:essenceFields"/>
      <xsl:call-template name="mad2ai:copy">
        <xsl:with-param name="names" select="'SoundEssenceEncoding SoundEssenceWrapping AudioSamplingRate
            ChannelCount QuantizationBits AudioRefLevel ReferenceImageEditRate ReferenceAudioAlignmentLevel
            AudioChannelData WaveData MPEGAudioData AES3Data'"/>
      </xsl:call-template>
    </qvai:SoundTrack>
  </xsl:template>

  <xsl:template match="qvmad:DataTrack">
    <qvai:DataTrack>
      <xsl:call-template name="mad2ai:essenceFields"/>
      <xsl:apply-templates select="qvmad:DataEssenceEncodingFamily[1]"/>
      <qvai:DataEssenceEncoding>Unknown</qvai:DataEssenceEncoding>
    </qvai:DataTrack>
  </xsl:template>

</xsl:stylesheet>
