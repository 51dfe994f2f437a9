"""What the imaging tests share: the prefix of their interop class names."""

IMAGING = "WrpNs_System.WrpNs_Drawing.WrpNs_Imaging."
