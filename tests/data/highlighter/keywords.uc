class Class CLASS defaultproperties DefaultProperties
if IF fi for dot break guid new else sound static spawn latent
nativereplication preoperator singular unreliable continue
$Ident Ident$ a$1 _under __9 #exec OBJ LOAD
none None self Self super Super
