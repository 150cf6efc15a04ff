unit U;
function main: variant;
var i: integer;
begin
Result := 0; for i := 1 to 3 do try try if i = 2 then exit; Result := Result + i; finally Result := Result * 10; end; except raise; end;
end;
end.