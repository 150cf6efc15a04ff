unit U;
function main: variant;
var o: variant;
begin
o := CreateOleObject('Excel.Application'); o.Visible := True; Result := o.Name;
end;
end.