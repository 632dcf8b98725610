<?xml version="1.0" encoding="UTF-8"?>
<!--
  Makes a MediaAssetDescription of an AssetInfo document. Most elements keep their name and order, so the rules
  here are those for the elements that are moved, renamed or left out.
-->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
                xmlns:ai="urn:ZUVO:Vantrel:AssetInfo"
                xmlns:qvct="urn:ZUVO:Vantrel:CommonTypes"
                xmlns:qvmad="urn:ZUVO:Vantrel:MediaAssetDescription"
                xmlns:ai2mad="urn:ZUVO:Vantrel:AssetInfoToMediaAssetDescription"
                exclude-result-prefixes="ai ai2mad">

  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="nullUMID" select="'00000000000000000000000000-000000-0000000000000000-000000000000-0000'"/>

  <xsl:template match="/ai:AssetInfo">
    <qvmad:MediaAssetDescription xsi:schemaLocation="urn:ZUVO:Vantrel:MediaAssetDescription MediaAssetDescription.xsd">
      <xsl:call-template name="ai2mad:preCharge"/>
      <xsl:apply-templates select="ai:Duration | ai:Tracks | ai:StartTimecode | ai:TaggedValues | ai:MaterialName"/>
      <xsl:apply-templates select="ai:PhysicalSourceInfo | ai:MultiChannelAudioInfo"/>
    </qvmad:MediaAssetDescription>
  </xsl:template>

  <xsl:template name="ai2mad:preCharge">
    <qvmad:PreCharge>
      <xsl:for-each select="ai:Tracks/*/ai:EssencePreCharge">
        <xsl:sort data-type="number" order="descending"
                  select="(qvct:Numerator * ../qvct:EditRate/qvct:Denominator)
                          div (qvct:Denominator * ../qvct:EditRate/qvct:Numerator)"/>
        <xsl:if test="position() = 1"><xsl:apply-templates/></xsl:if>
      </xsl:for-each>
    </qvmad:PreCharge>
  </xsl:template>

  <!-- Copying -->

  <xsl:template match="ai:*">
    <xsl:element name="qvmad:{local-name()}"><xsl:apply-templates/></xsl:element>
  </xsl:template>

  <xsl:template match="qvct:*">
    <xsl:element name="qvct:{local-name()}"><xsl:apply-templates/></xsl:element>
  </xsl:template>

  <!-- The indentation of the source. -->
  <xsl:template match="text()[../*]"/>

  <xsl:template match="ai:MultiChannelAudioInfo">
    <qvmad:MultiChannelAudioInfo><xsl:apply-templates mode="verbatim"/></qvmad:MultiChannelAudioInfo>
  </xsl:template>

  <!-- xsl:copy would bring the namespace declarations of the source along. -->
  <xsl:template match="*" mode="verbatim">
    <xsl:element name="{name()}" namespace="{namespace-uri()}">
      <xsl:apply-templates select="@* | node()" mode="verbatim"/>
    </xsl:element>
  </xsl:template>

  <xsl:template match="@* | text() | comment()" mode="verbatim"><xsl:copy/></xsl:template>

  <!-- Tracks -->

  <!-- A compound track shows only its picture. Without one the result is invalid, rather than short of a track. -->
  <xsl:template match="ai:CompoundTrack">
    <xsl:apply-templates select="ai:PictureTrack[1]"/>
    <xsl:if test="not(ai:PictureTrack)"><qvmad:PictureTrack/></xsl:if>
  </xsl:template>

  <xsl:template name="ai2mad:essenceFields">
    <qvmad:EditRate><xsl:apply-templates select="qvct:EditRate/*"/></qvmad:EditRate>
    <xsl:apply-templates select="ai:SampleRate | ai:MediaFile[normalize-space()] | ai:FramePreCharge
                                 | ai:PhysicalSourceTrackIDs"/>
    <xsl:if test="ai:PackageUID != $nullUMID">
      <qvmad:FileMobID><xsl:value-of select="ai:PackageUID"/></qvmad:FileMobID>
    </xsl:if>
    <xsl:apply-templates select="ai:BoundedEditUnitSize[. != '0'] | ai:PreFillerLength | ai:PostFillerLength"/>
  </xsl:template>

  <xsl:template match="ai:PictureTrack">
    <qvmad:PictureTrack>
      <xsl:call-template name="ai2mad:essenceFields"/>
      <xsl:apply-templates select="ai:PictureEssenceEncoding | ai:PictureEssenceEncoding/following-sibling::*"/>
    </qvmad:PictureTrack>
  </xsl:template>

  <!-- The picture fields that a description has no place for, and those in which 0 means not given. -->
  <xsl:template match="ai:VCID | ai:ZuvoSourceBox | ai:ZuvoEssenceBox | ai:ZuvoValidBox"/>
  <xsl:template match="ai:SignalStandard[. = '0'] | ai:VideoBitRate[. = '0'] | ai:MaxBitRate[. = '0']"/>

  <xsl:template match="ai:SoundTrack">
    <qvmad:SoundTrack>
      <xsl:call-template name="ai2mad:essenceFields"/>
      <xsl:apply-templates select="ai:SoundEssenceEncoding | ai:SoundEssenceWrapping | ai:AudioSamplingRate
                                   | ai:ChannelCount | ai:QuantizationBits | ai:AudioRefLevel
                                   | ai:ReferenceImageEditRate | ai:ReferenceAudioAlignmentLevel | ai:AudioChannelData"/>
      <xsl:apply-templates select="ai:WaveData[1]"/>
      <xsl:apply-templates select="ai:MPEGAudioData[1]"/>
      <xsl:apply-templates select="ai:AES3Data[1]"/>
    </qvmad:SoundTrack>
  </xsl:template>

  <xsl:template match="ai:DataTrack">
    <qvmad:DataTrack>
      <xsl:call-template name="ai2mad:essenceFields"/>
      <xsl:apply-templates select="ai:DataEssenceEncodingFamily"/>
    </qvmad:DataTrack>
  </xsl:template>

</xsl:stylesheet>
