unit U;
function main: variant;
var i, s: variant;
begin
s := 0; for i := 1 to 10 do begin if i = 8 then break; if i mod 2 = 0 then continue; s := s + i; end;
i := 0; while i < 5 do i := i + 1;
repeat i := i - 1; until i <= 0;
for i := 3 downto 1 do s := s * 10 + i; Result := s;
end;
end.