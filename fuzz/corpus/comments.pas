{ a remark } (* another *) // a line
unit U;
function main: variant;
begin
Result := 1 { inline } + (* x *) 2;
end;
end.