unit U;
var x: variant;
function Free(o: variant): variant; begin Result := o; end;
function main: variant;
var u: variant;
begin
u := U; x := u; Result := U.Free; u.Free; Result := x.x;
o := GetOleObject('A.B'); o.Cells(1, 2) := 3; if o.Visible then Result := o.Name;
end;
end.
